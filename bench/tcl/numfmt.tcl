# Number formatting: a fraction and an integer made text and joined, N times.
# Numbers are written with at most 6 decimals and no trailing zeros.
proc main {} {
    set n 700000
    set total 0
    for {set i 1} {$i <= $n} {incr i} {
        set f [string trimright [string trimright [format %.6f [expr {$i * 1.5}]] 0] .]
        set s "$f:$i"
        incr total [string length $s]
    }
    puts $total
}
main
