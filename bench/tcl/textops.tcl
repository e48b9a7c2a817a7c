# Whole-text operations on a big text: toUpper, toLower, contains and
# is in on a text of 200,000 lines, 5 times, then every case-sensitive
# match of offset with a skip.
set S [expr {$argc > 0 ? [lindex $argv 0] : 1}]
proc main {} {
    set t ""
    for {set i 1} {$i <= 200000 * $::S} {incr i} {
        if {$i % 10 == 0} {
            append t "Line $i holds the Needle among some filler words\n"
        } else {
            append t "Line $i holds nothing but some other filler words\n"
        }
    }
    set hits 0
    for {set r 0} {$r < 5} {incr r} {
        set u [string toupper $t]
        set v [string tolower $u]
        if {[string first needle $v] >= 0} { incr hits }
        if {[string first ABSENT $u] >= 0} { incr hits }
        if {[string first "LINE 2000 HOLDS" $u] >= 0} { incr hits }
        if {[string first "line 1 holds" $v] >= 0} { incr hits }
    }
    set skip 0
    while {1} {
        set i [string first Needle $t $skip]
        if {$i < 0} break
        set skip [expr {$i + 1}]
        incr hits
    }
    puts "$hits $skip [string length $v]"
}
main
