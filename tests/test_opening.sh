# The opening of a shell test started as  TEST PROGRAM DRIVER SHIPPED_SETTINGS [MORE...],
# DRIVER being tests/tmux_driver.sh or tests/xvfb_driver.sh. Source it first, by the driver's
# folder (the test's arguments are its arguments):
#     . "$(dirname "$2")/test_opening.sh"
# It turns on set -u, names the arguments program, driver and shipped, and sources what
# every such test builds on: hermetic_env (the test's own home), poll_until and the driver.
# The test then begins with the driver's tmux_test_begin or xvfb_test_begin.

set -u
program=$1
driver=$2
shipped=$3
. "$(dirname "$driver")/hermetic_env.sh"
. "$(dirname "$driver")/poll_until.sh"
. "$driver"
