# A big text returned from a function in a loop: 20,000 calls that each
# return a text of 1 MB, stored in a variable by the caller.
set S [expr {$argc > 0 ? [lindex $argv 0] : 1}]
proc same {text} {
    return $text
}
proc main {} {
    set t [string repeat "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN" [expr {20000 * $::S}]]
    set total 0
    for {set i 0} {$i < 20000} {incr i} {
        set u [same $t]
        incr total [string length $u]
    }
    puts $total
}
main
