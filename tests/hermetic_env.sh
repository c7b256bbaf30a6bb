# A home of the test's own, for shell tests. Source it:  . tests/hermetic_env.sh
#
#   hermetic_env DIR    exports HOME (DIR/home) and the XDG folders (XDG_CONFIG_HOME as
#                       DIR/config, XDG_STATE_HOME as DIR/state, XDG_DATA_HOME as DIR/data,
#                       XDG_CACHE_HOME as DIR/cache, XDG_RUNTIME_DIR as DIR/runtime), each made
#                       and empty, for everything the test starts afterwards
#
# What the program, a shell, tmux, openbox or the player writes into a home (the log, a
# history, a configuration) then stays in DIR, which the test removes; ctest runs every
# test in a guarded home that must stay empty (tests/CMakeLists.txt).

hermetic_env() {
    HOME=$1/home
    XDG_CONFIG_HOME=$1/config
    XDG_STATE_HOME=$1/state
    XDG_DATA_HOME=$1/data
    XDG_CACHE_HOME=$1/cache
    XDG_RUNTIME_DIR=$1/runtime
    export HOME XDG_CONFIG_HOME XDG_STATE_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_STATE_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" &&
        mkdir -m 700 -p "$XDG_RUNTIME_DIR"
}
