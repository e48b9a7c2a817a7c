# Chunk writes deep in a big text: item 2 of every line of a text of
# 50,000 lines replaced in order, keeping its length.
set S [expr {$argc > 0 ? [lindex $argv 0] : 1}]
proc main {} {
    set n [expr {50000 * $::S}]
    set lines {}
    for {set i 1} {$i <= $n} {incr i} { lappend lines "row $i,aa,end" }
    for {set k 0} {$k < $n} {incr k} {
        lset lines $k [join [lreplace [split [lindex $lines $k] ","] 1 1 bb] ","]
    }
    set t "[join $lines "\n"]\n"
    set first [lindex [split [lindex $lines 0] ","] 1]
    set last [lindex [split [lindex $lines end] ","] 1]
    puts "[string length $t] $first $last [expr {[string first aa $t] + 1}]"
}
main
