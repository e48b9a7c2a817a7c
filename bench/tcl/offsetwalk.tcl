# Successive offset matches: every "needle" of a text of 400,000 lines
# (about 16 MB), each search starting just after the previous match.
set S [expr {$argc > 0 ? [lindex $argv 0] : 1}]
proc main {} {
    set n [expr {400000 * $::S}]
    set t ""
    for {set i 1} {$i <= $n} {incr i} {
        if {$i % 10 == 0} {
            append t "line $i holds the needle among some filler words\n"
        } else {
            append t "line $i holds nothing but some other filler words\n"
        }
    }
    set skip 0
    set found 0
    while {1} {
        set i [string first needle $t $skip]
        if {$i < 0} break
        set skip [expr {$i + 1}]
        incr found
    }
    puts "$found $skip"
}
main
