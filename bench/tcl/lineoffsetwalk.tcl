# Successive lineOffset matches: every line holding "needle" of a text of
# 100,000 lines, each search skipping the lines up to the previous match.
set S [expr {$argc > 0 ? [lindex $argv 0] : 1}]
proc main {} {
    set n [expr {100000 * $::S}]
    set t ""
    for {set i 1} {$i <= $n} {incr i} {
        if {$i % 10 == 0} {
            append t "line $i holds the needle among some filler words\n"
        } else {
            append t "line $i holds nothing but some other filler words\n"
        }
    }
    set lines [split $t "\n"]
    set count [llength $lines]
    set skip 0
    set found 0
    while {1} {
        set p 0
        for {set k $skip} {$k < $count} {incr k} {
            if {[string first needle [lindex $lines $k]] >= 0} {
                set p [expr {$k - $skip + 1}]
                break
            }
        }
        if {$p == 0} break
        incr skip $p
        incr found
    }
    puts "$found $skip"
}
main
