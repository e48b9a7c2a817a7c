# Lines counted from the end of a big text: a 200000-line text grows by a
# line 20000 times, and each time its last line and the line before it
# are read.
set S [expr {$argc > 0 ? [lindex $argv 0] : 1}]
proc fromEnd {t k} {
    set end [string length $t]
    if {[string index $t end] eq "\n"} { incr end -1 }
    for {set j 1} {$j < $k} {incr j} {
        set end [string last "\n" $t [expr {$end - 1}]]
    }
    set start [expr {[string last "\n" $t [expr {$end - 1}]] + 1}]
    return [string range $t $start [expr {$end - 1}]]
}
proc main {} {
    set t ""
    for {set i 1} {$i <= 200000 * $::S} {incr i} { append t $i "\n" }
    set total 0
    for {set i 1} {$i <= 20000} {incr i} {
        append t $i "\n"
        incr total [fromEnd $t 1]
        incr total [fromEnd $t 2]
    }
    puts $total
}
main
