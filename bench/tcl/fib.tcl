# Recursive function calls.
set S [expr {$argc > 0 ? [lindex $argv 0] : 1}]
proc fib {n} {
    if {$n < 2} {
        return $n
    }
    return [expr {[fib [expr {$n - 1}]] + [fib [expr {$n - 2}]]}]
}
set total 0
for {set i 0} {$i < $S} {incr i} { incr total [fib 32] }
puts $total
