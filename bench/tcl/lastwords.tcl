# Words counted from the end of a big text: a 200000-line text of two
# words a line grows by a line 20000 times, and each time its last word
# and the third word from the end are read.  Run as longline.tcl or
# longtokens.tcl, the text is one line of 400000 words growing by two
# words; as lasttokens.tcl and longtokens.tcl the work is the same (in
# these texts blanks separate the tokens too).
set S [expr {$argc > 0 ? [lindex $argv 0] : 1}]
set oneLine [string match long* [file tail [info script]]]
proc piece {i} {
    if {$::oneLine} { return " w $i" }
    return "w $i\n"
}
proc fromEnd {t k} {
    set end [string length $t]
    for {set j 0} {$j < $k} {incr j} {
        while {$end > 0 && [string is space [string index $t [expr {$end - 1}]]]} { incr end -1 }
        set start $end
        while {$start > 0 && ![string is space [string index $t [expr {$start - 1}]]]} { incr start -1 }
        set word [string range $t $start [expr {$end - 1}]]
        set end $start
    }
    return $word
}
proc main {} {
    set t ""
    for {set i 1} {$i <= 200000 * $::S} {incr i} { append t [piece $i] }
    set total 0
    for {set i 1} {$i <= 20000} {incr i} {
        append t [piece $i]
        incr total [fromEnd $t 1]
        incr total [fromEnd $t 3]
    }
    puts $total
}
main
