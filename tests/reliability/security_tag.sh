# What a security shell test started, found wherever it was reparented: the test starts the
# program with SECURITY_TAG in its environment, which every child inherits. Source it:
#   . tests/reliability/security_tag.sh
#
#   tagged TAG          the /proc folder of every process whose SECURITY_TAG is TAG
#   nothing_left TAG    succeeds when there is none (for wait_until and poll_until)

tagged() {
    for environ in /proc/[0-9]*/environ; do
        { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qx "SECURITY_TAG=$1" &&
            echo "${environ%/environ}"
    done
}

nothing_left() {
    [ -z "$(tagged "$1")" ]
}
