# Number formatting: a fraction and an integer made text and joined, N times.
set S [expr {$argc > 0 ? [lindex $argv 0] : 1}]
# Numbers are written with at most 6 decimals and no trailing zeros.
proc main {} {
    set n [expr {700000 * $::S}]
    set total 0
    for {set i 1} {$i <= $n} {incr i} {
        set f [string trimright [string trimright [format %.6f [expr {$i * 1.5}]] 0] .]
        set s "$f:$i"
        incr total [string length $s]
    }
    puts $total
}
main
