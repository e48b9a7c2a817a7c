# Replacing in a big text: every "needle" of a text of 200,000 lines
# replaced by replaceText, 3 times.
set S [expr {$argc > 0 ? [lindex $argv 0] : 1}]
proc main {} {
    set t ""
    for {set i 1} {$i <= 200000 * $::S} {incr i} {
        if {$i % 10 == 0} {
            append t "line $i holds the needle among some filler words\n"
        } else {
            append t "line $i holds nothing but some other filler words\n"
        }
    }
    for {set r 0} {$r < 3} {incr r} { set u [regsub -all needle $t thread] }
    puts "[string length $u] [expr {[string first thread $u] + 1}] [expr {[string first needle $u] + 1}]"
}
main
