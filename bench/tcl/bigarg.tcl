# A big text passed to a function in a loop: 20,000 calls with a text of
# 1 MB that neither side changes.
set S [expr {$argc > 0 ? [lindex $argv 0] : 1}]
proc sizeOf {text} {
    return [string length $text]
}
proc main {} {
    set t [string repeat "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN" [expr {20000 * $::S}]]
    set total 0
    for {set i 0} {$i < 20000} {incr i} {
        incr total [sizeOf $t]
    }
    puts $total
}
main
