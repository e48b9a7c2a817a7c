#!/usr/bin/env python3
"""Writes the script language's vocabulary as C++: the code numberings
(src/script/CXCodes.h, with the property codes apart in
src/kernel/objects/CXPropertyCodes.h so that the object model does not
depend on the command and function words) and the 29 sorted keyword tables
(src/script/CXKeywords_tables.cpp).

The word lists below are the source; the generated files are committed, so a
build never runs this script.  After changing a list, run
    python3 scripts/gen-keywords.py
from the top of the tree and commit the result.  Tables are emitted sorted
by the bytes of their names (the order strcmp gives), which is what the
binary search in CXKeywords.cpp relies on.
"""

import os
import sys

# ---------------------------------------------------------------------------
# Code numberings.  Each list is "code word [synonym ...]" separated by ";";
# the first word names the enumerator.

COMMANDS = """
1 accept; 2 add; 3 answer; 4 ask; 5 beep; 6 break; 7 breakpoint; 8 call; 9 cancel;
10 choose; 11 click; 12 clone; 13 close; 14 compact; 15 constant; 16 convert; 17 copy;
18 create new; 19 cut; 20 debugdo; 21 define; 22 delete clear; 23 disable; 24 divide; 25 do;
26 domenu; 27 drag; 28 edit; 29 enable; 30 exit; 31 export; 32 filter; 33 find; 34 focus;
35 get; 36 global; 37 go; 38 grab; 39 group; 40 hide; 41 hilite; 42 if; 43 import;
44 insert; 45 kill; 46 launch; 47 library; 48 local; 49 load; 50 lock; 51 mark; 52 modal;
53 modeless; 54 move; 55 multiply; 56 next; 57 open; 58 option; 59 palette; 60 pass;
61 paste; 62 place; 63 play; 64 pop; 65 popup; 66 post; 67 prepare; 68 print; 69 pulldown;
70 push; 71 put; 72 quit; 73 read; 74 redo; 76 remove; 77 rename; 78 repeat; 79 replace;
80 reply; 81 request; 82 reset; 83 return; 84 revert; 85 save; 86 seek; 87 select; 88 send;
89 set; 90 show; 91 sort; 92 start; 93 stop release; 94 subtract; 95 switch; 96 throw;
97 toplevel; 98 try; 99 type; 100 undefine; 101 undo; 102 ungroup; 103 unhilite dehilite;
104 unload; 105 unlock; 106 unmark; 107 visual; 108 wait; 109 write;
"""

# Codes that no command word has.
COMMAND_EXTRA = [
    (75, "CMD_UNNAMED", "no word has it; the statement factory gives a plain statement"),
]

FUNCTIONS = """
1 abs; 2 acos; 3 annuity; 4 asin; 5 atan; 6 atan2; 7 average avg; 8 backscripts;
9 baseconvert; 10 base64decode; 11 base64encode; 12 binarydecode; 13 binaryencode;
14 buildnumber; 15 cachedurls; 16 capslockkey; 17 chartonum; 18 clickchar;
19 clickcharchunk; 20 clickchunk; 21 clickfield; 22 clickh; 23 clickline; 24 clickloc;
25 clickstack; 26 clicktext; 27 clickv; 28 clipboard; 29 colornames;
30 commandkey cmdkey ctrlkey; 31 commandnames; 32 compound; 33 compress; 34 controlkey;
35 copyresource; 36 cos; 37 date; 38 decompress; 39 deleteresource; 40 directories folders;
41 diskspace; 42 cxencrypt; 43 environment; 44 errorobject; 45 exists existence; 46 exp;
47 exp1; 48 exp10; 49 exp2; 50 files; 51 flushevents; 52 focusedobject; 53 fontnames;
54 fontsizes; 55 fontstyles; 56 format; 57 foundchunk; 58 foundfield; 59 foundline;
60 foundloc; 61 foundtext; 62 frontscripts; 63 functionnames; 64 getresources; 65 globalloc;
66 globalnames globals; 67 hasmemory; 68 heapspace; 69 hostaddress; 70 hostaddresstoname;
71 hostname; 72 hostnametoaddress; 73 interrupt; 74 intersect; 75 isnumber; 76 isotomac;
77 itemoffset; 78 keys; 79 length len; 82 lineoffset; 83 ln; 84 ln1; 85 localloc;
86 localnames; 87 log10; 88 log2; 89 mactoiso; 90 machine; 91 mainstacks; 92 matchchunk;
93 matchtext; 94 max; 95 mcisendstring; 96 md5digest; 97 me; 98 menuobject menubutton;
99 menus; 100 milliseconds millisec millisecond millisecs; 101 min; 102 mouse;
103 mousechar; 104 mousecharchunk; 105 mousechunk; 106 mouseclick; 107 mousecolor;
108 mousecontrol; 109 mouseh; 110 mouseline; 111 mouseloc; 112 mousestack; 113 mousetext;
114 mousev; 115 movie movies; 116 movingcontrols; 117 numtochar; 118 offset; 119 openfiles;
120 openprocesses; 121 openprocessids; 122 opensockets; 123 openstacks windows;
124 optionkey altkey metakey; 125 peeraddress; 126 param; 127 params; 128 paramcount;
129 pendingmessages; 130 platform; 131 processid; 132 processor; 133 propertynames;
134 qtversion; 135 queryregistry; 136 random; 137 replacetext; 138 result; 139 round;
140 screencolors; 141 screendepth; 142 screenloc; 143 screenname; 144 screenrect;
145 screentype; 146 screenvendor; 147 scriptlimits; 148 seconds sec secs;
149 selectedbutton; 150 selectedchunk; 151 selectedfield; 152 selectedline selectedlines;
153 selectedloc; 154 selectedtext hilitedtext selection;
155 selectedobject selectedgraphic selectedobjects selobj selobjs; 156 setregistry;
157 shell; 158 shiftkey; 159 sin; 160 sound; 161 sqrt; 162 stacks; 163 stackspace;
164 statround; 165 sum; 166 syserror; 167 systemversion; 168 tan; 169 target; 170 tempname;
171 templatebutton; 172 templatecard; 173 templatefield; 174 templategroup;
175 templateimage; 176 templategraphic; 177 templateeps; 178 templatescrollbar;
179 templateaudioclip; 180 templatevideoclip; 181 templateplayer; 182 templatestack;
183 textheightsum; 184 ticks tick; 185 time; 186 tolower lower; 187 toupper upper;
188 topstack currentwindow topwindow; 189 trunc; 190 unidecode; 191 uniencode;
192 urldecode; 193 urlencode; 194 urlstatus; 195 value; 196 variablenames; 197 version;
199 within; 200 wordoffset;
"""

FUNCTION_EXTRA = [
    (198, "F_UNNAMED", "no word has it; the function factory gives a plain expression"),
]

# Modifier words (1-5) and global properties (6-126).
GLOBAL_PROPERTIES = """
1 long; 2 short; 3 abbreviated abbr abbrev; 4 english; 5 effective;
6 casesensitive; 7 centurycutoff; 8 convertoctals; 9 itemdelimiter itemdel;
10 numberformat; 11 wholematches; 12 cursor; 13 dragspeed; 14 movespeed;
15 editbackground editbg editbkgnd; 16 defaultstack; 17 stackfiles; 18 lockcolormap;
19 lockcursor; 20 lockerrordialogs; 21 lockmenus; 22 lockmessages; 23 lockmoves;
24 lockrecent; 25 lockscreen; 26 beeploudness; 27 beeppitch; 28 beepduration;
29 playloudness; 30 playdestination; 31 defaultfolder directory folder;
32 twelvehourtime; 33 privatecolors; 34 idlerate; 35 idleticks; 36 blinkrate;
37 repeatrate; 38 repeatdelay; 39 typingrate; 40 syncrate; 41 effectrate;
42 doubleclickinterval; 43 doubleclickdelta; 44 longwindowtitles; 45 blindtyping;
46 powerkeys; 47 navigationarrows; 48 textarrows; 49 extendkey; 50 colormap;
51 screennopixmaps; 52 pointerfocus; 53 lowresolutiontimers; 54 raisemenus;
55 activatepalettes; 56 systemmodals; 57 hidepalettes; 58 raisepalettes;
59 proportionalthumbs; 60 screensharedmemory; 61 screenvcsharedmemory;
62 videoclipplayer vcplayer; 63 traceabort; 64 tracedelay; 65 tracereturn;
66 tracestack; 67 shellcommand; 68 printcardborders; 69 printcolors; 70 printcommand;
71 printfonttable; 72 printgutters; 73 printmargins; 74 printpapersize; 75 printrotated;
76 printrowsfirst; 77 printscale; 78 printtextalign; 79 printtextfont;
80 printtextheight; 81 printtextsize; 82 printtextstyle; 83 dialogdata;
84 hcimportstat; 85 executionerror; 86 scripterror; 87 lookandfeel; 88 screenmouseloc;
89 screengamma; 90 umask; 91 buffermode; 92 bufferhiddenimages; 93 backdrop;
94 multieffect; 95 allowinterrupts; 96 explicitvariables explicitvars;
97 systemfileselector; 98 filetype; 99 stackfiletype; 100 securemode;
101 serialcontrolstring; 102 tool; 103 editmenus; 104 editscripts; 105 colorworld;
106 penwidth; 107 penheight; 108 allowkeyinfield; 109 remapcolor;
110 hideconsolewindows; 111 ftpproxy; 112 httpheaders; 113 httpproxy;
114 showinvisibles; 115 showgroups; 116 sockettimeoutinterval; 117 randomseed;
118 defaultmenubar; 119 accentcolor; 120 emacskeybindings; 121 soundchannel;
122 selectgroupedcontrols; 123 selectionhandlecolor; 124 selectionmode; 125 address;
126 libraries stacksinuse;
"""

# Object properties (127-422).
OBJECT_PROPERTIES = """
127 name; 131 id; 132 altid; 136 number num; 137 showborder showpen; 138 bottom;
139 bottomleft botleft; 140 bottomright botright; 141 forepixel firstpixel foregroundpixel;
142 backpixel backgroundpixel secondpixel; 143 hilitepixel thirdpixel; 144 fourthpixel;
145 toppixel fifthpixel; 146 bottompixel sixthpixel; 147 shadowpixel seventhpixel;
148 focuspixel eighthpixel; 149 pixels;
150 forecolor firstcolor foregroundcolor textcolor thumbcolor;
151 backcolor backgroundcolor secondcolor; 152 hilitecolor markercolor thirdcolor;
153 bordercolor fourthcolor markerfillcolor; 154 topcolor fifthcolor;
155 bottomcolor sixthcolor; 156 shadowcolor seventhcolor; 157 focuscolor eighthcolor;
158 colors; 159 forepattern foregroundpattern textpattern thumbpattern;
160 backpattern backgroundpattern; 161 hilitepattern markerpattern; 162 borderpattern;
163 toppattern; 164 bottompattern; 165 shadowpattern; 166 focuspattern; 167 patterns;
168 height; 169 left; 170 location loc; 171 locklocation locked lockloc; 172 disabled;
173 enabled; 174 opaque; 175 rectangle rect; 176 right; 177 shadow; 178 shadowoffset;
179 threed; 180 top; 181 topleft; 182 topright; 183 invisible inv; 184 visible vis;
185 width; 186 borderwidth; 187 selected; 188 brush; 189 brushcolor fillfore;
190 brushpattern fillpat pattern; 191 fillback; 192 centered; 193 eraser;
194 filled showfill; 195 grid; 196 gridsize; 197 linesize; 198 multiple; 199 multispace;
200 pencolor penfore; 201 penpattern penpat; 202 penback; 203 ink; 204 polysides;
205 slices; 206 spray; 207 roundends; 208 textalign; 209 textfont; 210 textheight;
211 textsize; 212 textstyle; 213 textshift; 214 filename; 215 savecompressed; 216 userlevel;
217 cantabort; 219 cantdelete; 220 cantselect; 221 cantmodify; 222 usermodify; 223 script;
224 closebox; 225 draggable; 226 resizable; 227 zoombox; 228 minwidth; 229 minheight;
230 maxwidth; 231 maxheight; 232 iconic; 233 startupiconic; 234 icon; 235 hiliteicon;
236 recentcards; 237 recentnames backlist; 238 mainstack; 239 substacks;
240 backgroundnames groupnames; 241 cardnames; 242 externals; 243 externalpackages;
244 externalcommands; 245 externalfunctions; 246 destroystack; 247 destroywindow;
248 alwaysbuffer; 249 password; 250 passkey; 251 mode; 252 windowmanagerplace wmplace;
253 pixmapid; 254 windowid; 255 hcaddressing; 256 hcstack; 257 dynamicpaths;
258 decorations; 259 size; 260 freesize; 261 owner; 264 customkeys userproperties;
265 customproperties; 266 custompropertyset; 267 custompropertysets; 268 properties;
269 tooltip; 270 tooltipdelay; 271 menubar; 272 charset; 273 formatforprinting;
274 tabgroupbehavior; 275 radiobehavior; 276 hilitedbutton; 277 hilitedbuttonid;
278 hilitedbuttonname; 279 showpict; 280 backsize; 281 mark; 282 defaultbutton;
283 dontrefresh; 284 framerate; 285 callbacks; 286 currenttime; 287 duration; 288 looping;
289 playrate; 290 showbadge; 291 showcontroller; 292 startframe; 293 endframe;
294 starttime; 295 endtime; 296 timescale; 297 playselection; 298 showselection; 299 paused;
300 postscript; 301 angle; 302 prolog; 303 retainimage; 304 retainpostscript; 305 scale;
306 scaleindependently; 307 boundingbox; 308 xscale; 309 yscale; 310 xoffset; 311 yoffset;
312 xextent; 313 yextent; 314 currentpage; 315 pagecount; 316 layer partnumber; 317 style;
318 traversalon; 319 autoarm; 320 autohilite autohilight; 321 armborder; 322 armfill;
323 hiliteborder; 324 hilitefill; 325 arm; 326 hilite highlight highlite hilight;
327 sharedhilite; 328 showhilite; 329 showicon; 330 showname; 331 menumousebutton;
332 menuhistory; 333 menulines; 334 menumode; 335 menuname; 336 acceleratortext acceltext;
337 acceleratorkey accelkey; 338 acceleratormodifiers accelmods; 339 mnemonic; 340 margins;
341 leftmargin; 342 rightmargin; 343 topmargin; 344 bottommargin; 345 default;
346 label title; 347 labelwidth titlewidth; 348 family; 349 checkmark; 350 commandchar;
351 markchar; 352 menumessage; 353 magnify; 354 hotspot; 355 xhot; 356 yhot;
357 imagepixmapid; 358 maskpixmapid; 359 dontdither; 360 currentframe; 361 framecount;
362 repeatcount; 363 palindromeframes; 364 constantmask; 365 dontresize; 366 points;
367 relativepoints; 368 startangle; 369 arcangle; 370 roundradius roundheight roundwidth;
371 arrowsize; 372 markerdrawn; 373 markerfilled; 374 markerlinesize; 375 markerpoints;
376 dashes; 377 startarrow; 378 endarrow; 379 thumbsize; 380 thumbposition thumbpos;
381 lineincrement lineinc; 382 pageincrement pageinc; 383 orientation; 384 startvalue;
385 endvalue; 386 showvalue; 387 autotab; 388 dontsearch; 389 dontwrap; 390 fixedlineheight;
391 widemargins; 392 firstindent; 393 locktext; 394 sharedtext; 395 showlines;
396 formattedleft; 397 formattedtop; 398 formattedwidth; 399 formattedheight;
400 formattedrect; 401 hscroll; 402 vscroll scroll; 403 hscrollbar; 404 vscrollbar;
405 scrollbarwidth; 406 listbehavior autoselect; 407 text textdata; 408 mimetext;
409 htmltext; 410 rtftext; 411 formattedtext; 412 multiplehilites multiplelines;
413 noncontiguoushilites; 414 hilitedlines hilitedline; 415 tabstops; 416 togglehilites;
417 threedhilite; 418 allowfieldredraw; 419 hgrid; 420 vgrid; 421 pageheights;
422 selectedcolor;
"""

# Property codes that no word has: the name and id forms chosen by the
# modifier words, and the two kinds of custom property reference.
PROPERTY_EXTRA = [
    (128, "P_ABBREV_NAME", "the abbreviated name"),
    (129, "P_SHORT_NAME", "the short name"),
    (130, "P_LONG_NAME", "the long name"),
    (133, "P_ABBREV_ID", "the abbreviated id"),
    (134, "P_SHORT_ID", "the short id"),
    (135, "P_LONG_ID", "the long id"),
    (262, "P_CUSTOM", "a custom property given by its name"),
    (263, "P_CUSTOM_VAR", "a property whose name is a variable's value"),
]

OPERATORS = [
    # code, enumerator, words, keyword type
    (1, "OP_GROUPING", ["("], "KW_LPAREN"),
    (2, "OP_NOT", ["not", "no"], "KW_UNARY_OP"),
    (3, "OP_NOT_BITS", ["bitnot"], "KW_UNARY_OP"),
    (4, "OP_POW", ["^"], "KW_BINARY_OP"),
    (5, "OP_THERE", ["there"], "KW_UNARY_OP"),
    (6, "OP_TIMES", ["*"], "KW_BINARY_OP"),
    (7, "OP_OVER", ["/"], "KW_BINARY_OP"),
    (8, "OP_DIV", ["div"], "KW_BINARY_OP"),
    (9, "OP_MOD", ["mod"], "KW_BINARY_OP"),
    (10, "OP_PLUS", ["+"], "KW_MIXED_OP"),
    (11, "OP_MINUS", ["-"], "KW_MIXED_OP"),
    (12, "OP_CONCAT", ["&"], "KW_BINARY_OP"),
    (13, "OP_CONCAT_SPACE", ["&&"], "KW_BINARY_OP"),
    (14, "OP_LESS_THAN", ["<"], "KW_BINARY_OP"),
    (15, "OP_LESS_THAN_EQUAL", ["<=", "\xb2"], "KW_BINARY_OP"),
    (16, "OP_GREATER_THAN_EQUAL", [">=", "\xb3"], "KW_BINARY_OP"),
    (17, "OP_GREATER_THAN", [">"], "KW_BINARY_OP"),
    (18, "OP_CONTAINS", ["contains"], "KW_BINARY_OP"),
    (19, "OP_NOT_EQUAL", ["<>", "\xad"], "KW_BINARY_OP"),
    (20, "OP_EQUAL", ["="], "KW_BINARY_OP"),
    (21, "OP_IS", ["is"], "KW_BINARY_OP"),
    (22, "OP_AND_BITS", ["bitand"], "KW_BINARY_OP"),
    (23, "OP_XOR_BITS", ["bitxor"], "KW_BINARY_OP"),
    (24, "OP_OR_BITS", ["bitor"], "KW_BINARY_OP"),
    (25, "OP_AND", ["and"], "KW_BINARY_OP"),
    (26, "OP_OR", ["or"], "KW_BINARY_OP"),
]

PREPOSITIONS = [
    # code, enumerator, words with their keyword type in the factor table
    (1, "PREP_AFTER", [("after", "KW_PREP")]),
    (2, "PREP_AS", [("as", "KW_PREP")]),
    (3, "PREP_AT", [("at", "KW_PREP")]),
    (4, "PREP_BEFORE", [("before", "KW_PREP")]),
    (5, "PREP_FROM", [("from", "KW_PREP_FROM")]),
    (6, "PREP_IN", [("in", "KW_PREP_IN")]),
    (7, "PREP_INTO", [("into", "KW_PREP"), ("onto", "KW_PREP")]),
    (8, "PREP_OF", [("of", "KW_PREP_OF")]),
    (9, "PREP_ON", [("on", "KW_PREP_OF")]),
    (10, "PREP_RELATIVE", [("rel", "KW_PREP_TO"), ("relative", "KW_PREP_TO")]),
    (11, "PREP_TO", [("to", "KW_PREP_TO")]),
    (12, "PREP_WITHOUT", []),  # only in the message-word table
    (13, "PREP_BY", [("by", "KW_PREP")]),
]

# Chunk and object words of the factor table, and their plurals.  Codes are
# ChunkType numbers (CXTypes.h).
CHUNK_WORDS = """
recent 8, current 9, this 9, first 10, second 11, third 12, fourth 13, fifth 14,
sixth 15, seventh 16, eighth 17, ninth 18, tenth 19, last 20, next 21, prev 22,
previous 22, mid 23, middle 23, any 24, url 29, urlheader 30, proj 38, project 38,
stack 38, wd 38, window 38, ac 39, audioclip 39, vc 40, videoclip 40, background 41,
bg 41, bkgnd 41, card 42, cd 42, group 44, grp 44, control 45, part 45, btn 46,
button 46, menu 47, sb 48, scrollbar 48, player 49, image 50, graphic 51, grc 51,
eps 52, magnifier 53, colorpalette 54, field 55, fld 55, line 56, menuitem 56,
item 57, word 58, token 59, char 60, character 60
"""

PLURAL_CHUNK_WORDS = """
acs 39, audioclips 39, vcs 40, videoclips 40, backgrounds 41, bgs 41, bkgnds 41,
cards 42, cds 42, marked 43, groups 44, grps 44, controls 45, layers 45, parts 45,
btns 46, buttons 46, sbs 48, scrollbars 48, players 49, images 50, graphics 51,
grcs 51, epss 52, fields 55, flds 55, lines 56, menuitems 56, items 57, words 58,
tokens 59, characters 60, chars 60
"""

# ChunkType enumerators that CXTypes.h names; other ordinals are written as
# an offset from CT_FIRST.
CHUNK_TYPE_NAMES = {
    8: "CT_RECENT", 9: "CT_THIS", 10: "CT_FIRST", 19: "CT_TENTH", 20: "CT_LAST",
    21: "CT_NEXT", 22: "CT_PREV", 23: "CT_MIDDLE", 24: "CT_ANY", 29: "CT_URL",
    30: "CT_URL_HEADER", 38: "CT_STACK", 39: "CT_AUDIO_CLIP", 40: "CT_VIDEO_CLIP",
    41: "CT_BACKGROUND", 42: "CT_CARD", 43: "CT_MARKED", 44: "CT_GROUP", 45: "CT_LAYER",
    46: "CT_BUTTON", 47: "CT_MENU", 48: "CT_SCROLLBAR", 49: "CT_PLAYER", 50: "CT_IMAGE",
    51: "CT_GRAPHIC", 52: "CT_EPS", 53: "CT_MAGNIFY", 54: "CT_COLOR_PALETTE",
    55: "CT_FIELD", 56: "CT_LINE", 57: "CT_ITEM", 58: "CT_WORD", 59: "CT_TOKEN",
    60: "CT_CHARACTER",
}

# ---------------------------------------------------------------------------
# The other 28 tables, in the order of KeywordTable.  Entries are
# "word code [KeywordType]" separated by ","; the type defaults to the one
# given for the table.  The factor table (KT_FACTOR) is built from the lists
# above.

SMALL_TABLES = [
    ("KT_ACCEPT", "acceptTable", "socket words of accept and open", "KW_WORD",
     "connections 0, datagram 1, datagrams 1, on 0, port 0"),
    ("KT_APPLEEVENT", "appleEventTable", "AppleEvent words of request", "KW_WORD",
     "ae 1, appleevent 1, class 2, data 3, id 4, returnid 6, sender 7"),
    ("KT_ASK", "askTable", "dialog kinds of answer, ask, call and request", "KW_WORD",
     "plain 0, clear 1, error 2, file 3, directory 4, folder 4, info 5, information 5, "
     "password 6, printer 7, application 8, process 8, program 8, question 9, titled 10, "
     "warning 11"),
    ("KT_COMMAND", None, None, None, None),
    ("KT_CONVERT", "convertTable", "date and time forms of convert", "KW_CHUNK",
     "long 1, short 2, abbr 3, abbrev 3, abbreviated 3, english 4, seconds 5, secs 5, "
     "dateitems 6, time 7, date 11"),
    ("KT_EXIT", "exitTable", "exit targets, also used by next and rename", "KW_WORD",
     "top 1, hypercard 1, corvenax 1, supercard 1, repeat 2, switch 3, to 4"),
    ("KT_EXPORT", "exportTable", "export and import formats", "KW_WORD",
     "audioclip 1, display 2, eps 3, mask 6, paint 6, pbm 6, pgm 6, pnm 6, ppm 6, "
     "snapshot 7, stack 8, flc 9, fli 9, videoclip 9, xbm 10, xwd 11"),
    ("KT_FACTOR", None, None, None, None),
    ("KT_FIND", "findTable", "find forms of find and mark", "KW_CHUNK",
     "normal 1, whole 2, word 3, words 3, characters 4, chars 4, string 5"),
    ("KT_GO", "goTable", "go destinations", "KW_CHUNK",
     "start 1, back 2, backward 2, forth 3, forward 3, finish 4, home 5, help 6, recent 8"),
    ("KT_HANDLER", "handlerTable", "handler starts and declarations", "KW_HANDLER",
     "on 1, function 2, getprop 3, setprop 4, constant CMD_CONSTANT KW_DECLARATION, "
     "global CMD_GLOBAL KW_DECLARATION, local CMD_LOCAL KW_DECLARATION, "
     "var CMD_LOCAL KW_DECLARATION, variable CMD_LOCAL KW_DECLARATION"),
    ("KT_INSERT", "insertTable", "script list of insert and remove", "KW_WORD",
     "back 0, front 1"),
    ("KT_LOCK", "lockTable", "lock and unlock targets", "KW_WORD",
     "colormap 1, cursor 2, dialog 3, dialogs 3, error 3, menus 4, messages 5, moves 6, "
     "recent 7, screen 8"),
    ("KT_MARK", "markTable", "mark and remove words", "KW_WORD",
     "all 1, by 2, cards 3, cds 3, finding 4, where 5"),
    ("KT_OPEN", "openTable", "open modes (OpenMode, with 6 text and 7 binary)", "KW_WORD",
     "append 0, appending 0, neither 1, read 3, reading 3, write 4, writing 4, update 5, "
     "updating 5, text 6, binary 7"),
    ("KT_MOVE", "moveTable", "call and move words", "KW_WORD",
     "messages 1, waiting 2"),
    ("KT_OPEN_KIND", "openKindTable", "open and close resource kinds", "KW_WORD",
     "directory 1, folder 1, driver 2, file 3, printing 5, process 6, socket 7, "
     "standarderror 8, stderr 8, standardinput 9, stdin 9, standardoutput 10, stdout 10"),
    ("KT_PLAY", "playTable", "play words", "KW_WORD",
     "ac 1, audioclip 1, back 2, forward 3, looping 4, options 5, pause 6, player 7, "
     "resume 8, step 9, stop 10, tempo 11, vc 12, videoclip 12"),
    ("KT_REPEAT", "repeatTable", "repeat forms, also the connecting words of many commands",
     "KW_WORD",
     "each 1, for 2, forever 3, step 4, until 5, while 6, with 7"),
    ("KT_RESET", "resetTable", "reset targets", "KW_WORD",
     "cursors 1, paint 2, printing 3, templateaudioclip 4, templatebutton 5, "
     "templatecard 6, templateeps 7, templatefield 8, templategraphic 9, "
     "templategroup 10, templateimage 11, templatescrollbar 13, templatestack 14, "
     "templatevideoclip 15"),
    ("KT_SHOW", "showTable", "show and hide targets, also print, read and write", "KW_WORD",
     "all 1, background 3, bg 3, bkgnd 3, break 4, page 4, card 5, cards 5, cd 5, cds 5, "
     "groups 6, marked 7, menubar 8, box 9, message 9, msg 9, pattern 10, tool 10, "
     "picture 11, titlebar 12, window 13"),
    ("KT_SORT", "sortTable", "sort and select words", "KW_WORD",
     "of 1, by 2, lines 3, items 4, marked 5, cards 6, cds 6, text 7, numeric 8, "
     "international 9, datetime 10, ascending 11, descending 12"),
    ("KT_START", "startTable", "start and stop targets", "KW_WORD",
     "drag 1, editing 2, moving 3, player 4, playing 5, library 6, using 6"),
    ("KT_MESSAGE", "messageTable", "message words", "KW_CHUNK",
     "callback 0, empty 0, keyword 0, message 0, new 0, without PREP_WITHOUT KW_PREP"),
    ("KT_THERE", "thereTable", "file-system kinds of there is, delete and rename", "KW_WORD",
     "directory 1, folder 1, file 2, process 3"),
    ("KT_TOOL", "toolTable", "tools of choose", "KW_TOOL",
     "can 0, browse 1, brush 2, bucket 3, button 4, curve 5, dropper 6, eye 6, eraser 7, "
     "field 8, graphic 9, help 10, image 11, lasso 12, line 13, oval 14, pencil 15, "
     "pointer 16, poly 17, polygon 17, rect 18, rectangle 18, reg 19, regular 19, "
     "round 20, rounded 20, scrollbar 21, player 22, select 23, spray 24, text 25, "
     "tool 0 KW_END"),
    ("KT_UNIT", "unitTable", "units of read, write and repeat for each", "KW_WORD",
     "char 1, character 1, characters 1, chars 1, int1 2, int1s 2, int2 3, int2s 3, "
     "int4 4, int4s 4, int8 5, int8s 5, item 6, items 6, line 7, lines 7, real4 8, "
     "real4s 8, real8 9, real8s 9, token 10, tokens 10, word 11, words 11, uint1 12, "
     "uint1s 12, uint2 13, uint2s 13, uint4 14, uint4s 14, uint8 15, uint8s 15"),
    ("KT_IS_TYPE", "isTypeTable", "types of is a and there is", "KW_WORD",
     "a 0, an 0, among 1, color 2, date 3, integer 4, boolean 5, logical 5, number 6, "
     "point 7, rect 8"),
    ("KT_VISUAL", "visualTable", "visual-effect words", "KW_VISUAL",
     "effect 1, close 2, open 3, in 4, out 5, down 6, left 7, right 8, up 9, bottom 10, "
     "center 11, top 12, barn 13, door 14, checkerboard 15, dissolve 16, iris 17, "
     "plain 18, push 19, reveal 20, scroll 21, shrink 22, stretch 23, venetian 24, "
     "blinds 25, wipe 26, zoom 27, very 28, slow 30, slowly 30, normal 31, fast 32, "
     "to 34, from 35, black 36, card 37, gray 38, grey 38, inverse 39, white 40, "
     "with 41, sound 42"),
]

# Structure words of the command table, all with code 0.
STRUCTURE_WORDS = [
    ("case", "KW_CASE"), ("catch", "KW_CATCH"), ("default", "KW_DEFAULT"),
    ("then", "KW_THEN"), ("else", "KW_ELSE"), ("end", "KW_END"), ("finally", "KW_FINALLY"),
]

# ---------------------------------------------------------------------------
# Parsing the lists.


def fail(message):
    sys.exit("gen-keywords: " + message)


def parse_coded(text):
    """ "1 abs; 7 average avg; ..." -> [(1, ["abs"]), (7, ["average", "avg"])]"""
    result = []
    for item in text.replace("\n", " ").split(";"):
        fields = item.split()
        if not fields:
            continue
        if len(fields) < 2 or not fields[0].isdigit():
            fail("bad list item %r" % item)
        result.append((int(fields[0]), fields[1:]))
    return result


def parse_pairs(text):
    """ "recent 8, current 9" -> [("recent", 8), ("current", 9)]"""
    result = []
    for item in text.replace("\n", " ").split(","):
        fields = item.split()
        if not fields:
            continue
        if len(fields) != 2 or not fields[1].isdigit():
            fail("bad pair %r" % item)
        result.append((fields[0], int(fields[1])))
    return result


def synonyms_comment(enumerator, words):
    """The words other than the one the enumerator is named after."""
    own = enumerator.split("_", 1)[1].lower()
    others = ['"%s"' % w for w in words if w != own]
    return "also " + ", ".join(others) if others else ""


def enumerators(prefix, coded, extra, limit):
    """[(code, enumerator, comment)] in code order; checks the codes."""
    rows = []
    for code, words in coded:
        enumerator = prefix + words[0].upper()
        rows.append((code, enumerator, synonyms_comment(enumerator, words)))
    rows += list(extra)
    rows.sort()
    codes = [r[0] for r in rows]
    if len(set(codes)) != len(codes):
        fail("%s: a code is given twice" % prefix)
    if codes[0] < 1 or codes[-1] > limit:
        fail("%s: a code is outside 1 to %d" % (prefix, limit))
    return rows


# ---------------------------------------------------------------------------
# Emitting C++.


def c_string(name):
    out = []
    for byte in name.encode("latin-1"):
        if byte < 0x20 or byte >= 0x7F or byte in (0x22, 0x5C):
            out.append("\\%03o" % byte)
        else:
            out.append(chr(byte))
    return '"' + "".join(out) + '"'


def sort_key(entry):
    return entry[0].encode("latin-1")


def emit_enum(lines, name, rows, max_name, max_value):
    lines.append("enum %s : uint16_t {" % name)
    width = max(len(r[1]) for r in rows) + len(" = 000,")
    for code, enumerator, comment in rows:
        text = "    %s = %d," % (enumerator, code)
        if comment:
            text = text.ljust(width + 4) + " // " + comment
        lines.append(text)
    lines.append("};")
    lines.append("constexpr uint16_t %s = %d;" % (max_name, max_value))
    lines.append("")


def emit_table(lines, array, role, entries):
    names = [e[0] for e in entries]
    if len(set(names)) != len(names):
        dups = sorted(set(n for n in names if names.count(n) > 1))
        fail("%s holds %s more than once" % (array, ", ".join(dups)))
    lines.append("// %s" % (role[0].upper() + role[1:]))
    lines.append("const CXKeywordEntry %s[] = {" % array)
    for name, kwtype, code in sorted(entries, key=sort_key):
        lines.append("    {%s, %s, %s}," % (c_string(name), kwtype, code))
    lines.append("};")
    lines.append("")


def chunk_code(code):
    if code in CHUNK_TYPE_NAMES:
        return CHUNK_TYPE_NAMES[code]
    if 10 < code < 19:
        return "CT_FIRST + %d" % (code - 10)
    fail("no ChunkType name for %d" % code)


def factor_entries(functions, properties):
    entries = []
    for code, enumerator, words, kwtype in OPERATORS:
        entries += [(w, kwtype, enumerator) for w in words]
    entries.append((")", "KW_RPAREN", "0"))
    entries.append(("the", "KW_THE", "0"))
    for code, enumerator, words in PREPOSITIONS:
        entries += [(w, kwtype, enumerator) for w, kwtype in words]
    entries += [(w, "KW_CHUNK", chunk_code(c)) for w, c in parse_pairs(CHUNK_WORDS)]
    entries += [(w, "KW_PLURAL_CHUNK", chunk_code(c))
                for w, c in parse_pairs(PLURAL_CHUNK_WORDS)]
    for code, words in functions:
        entries += [(w, "KW_FUNCTION", "F_" + words[0].upper()) for w in words]
    for code, words in properties:
        entries += [(w, "KW_PROPERTY", "P_" + words[0].upper()) for w in words]
    return entries


def command_entries(commands):
    entries = []
    for code, words in commands:
        entries += [(w, "KW_COMMAND", "CMD_" + words[0].upper()) for w in words]
    entries += [(w, kwtype, "0") for w, kwtype in STRUCTURE_WORDS]
    return entries


def small_entries(default_type, text):
    entries = []
    for item in text.split(","):
        fields = item.split()
        if len(fields) not in (2, 3):
            fail("bad table entry %r" % item)
        kwtype = fields[2] if len(fields) == 3 else default_type
        entries.append((fields[0], kwtype, fields[1]))
    return entries


GENERATED = "// Generated by scripts/gen-keywords.py: change the lists there, not this file."


def property_codes_header(properties):
    lines = [
        "// The numbering of all properties, which the object model's getProperty and",
        "// setProperty switch on and the factor table gives each property word.  Apart",
        "// from the other codes (CXCodes.h) so that a new command or function word",
        "// does not rebuild the object model.",
        GENERATED,
        "#pragma once",
        "",
        "#include <cstdint>",
        "",
        "// One numbering of all properties: 1 to 5 the modifier words, 6 to 126",
        "// global properties, 127 to 422 object properties (some of which also have",
        "// a global meaning).  218 is unused.",
    ]
    emit_enum(lines, "PropertyCode",
              enumerators("P_", properties, PROPERTY_EXTRA, 422), "MAX_PROPERTY_CODE", 422)
    return "\n".join(lines).rstrip("\n") + "\n"


def codes_header(commands, functions):
    lines = [
        "// Code numberings of the script language: commands, functions, operators,",
        "// properties (CXPropertyCodes.h) and prepositions.  The keyword tables",
        "// (CXKeywords_tables.cpp) give each word its code from these enums, and the",
        "// node factories and getProperty/setProperty switch on them.",
        GENERATED,
        "#pragma once",
        "",
        '#include "CXPropertyCodes.h"',
        "",
        "#include <cstdint>",
        "",
        "// Command words of the command table; one statement class per code.",
    ]
    emit_enum(lines, "CommandCode",
              enumerators("CMD_", commands, COMMAND_EXTRA, 109), "MAX_COMMAND_CODE", 109)
    lines.append("// Function words of the factor table; one function class per code.  Codes")
    lines.append("// 80 and 81 are unused; 171 to 182 are the template objects, which the chunk")
    lines.append("// parser takes as object references.")
    emit_enum(lines, "FunctionCode",
              enumerators("F_", functions, FUNCTION_EXTRA, 200), "MAX_FUNCTION_CODE", 200)
    lines.append("// Operators of the factor table; the factory sets each one's rank.")
    emit_enum(lines, "OperatorCode",
              [(c, e, ", ".join('"%s"' % w if w.isascii() else "byte 0x%02X" % ord(w)
                                for w in ws)) for c, e, ws, _ in OPERATORS],
              "MAX_OPERATOR_CODE", 26)
    lines.append("// Prepositions of the factor table and the message-word table.")
    emit_enum(lines, "Preposition",
              [(c, e, synonyms_comment(e, [w for w, _ in ws])) for c, e, ws in PREPOSITIONS],
              "MAX_PREPOSITION", 13)
    return "\n".join(lines).rstrip("\n") + "\n"


def tables_source(commands, functions, properties):
    lines = [
        "// The 29 keyword tables of the script language, each sorted by the bytes of",
        "// its names (strcmp order) for the binary search in keywordFind.  Codes",
        "// follow CXCodes.h and ChunkType; the order of keywordTables follows",
        "// KeywordTable.",
        GENERATED,
        '#include "CXKeywords.h"',
        "",
        '#include "CXCodes.h"',
        '#include "CXTypes.h"',
        "",
        "#include <iterator>",
        "",
        "namespace {",
        "",
    ]
    arrays = []
    for selector, array, role, default_type, text in SMALL_TABLES:
        if selector == "KT_COMMAND":
            array = "commandTable"
            emit_table(lines, array, "commands and the words that structure statements",
                       command_entries(commands))
        elif selector == "KT_FACTOR":
            array = "factorTable"
            emit_table(lines, array, "factors: operators, \"the\", prepositions, chunk and "
                       "object words, functions and properties",
                       factor_entries(functions, properties))
        else:
            emit_table(lines, array, role, small_entries(default_type, text))
        arrays.append((selector, array))
    lines.append("} // namespace")
    lines.append("")
    lines.append("// Indexed by KeywordTable; keep in its order.")
    lines.append("const CXKeywordEntry *const keywordTables[KT_COUNT] = {")
    for selector, array in arrays:
        lines.append("    %s, // %s" % (array, selector))
    lines.append("};")
    lines.append("")
    lines.append("const uint16_t keywordCounts[KT_COUNT] = {")
    for selector, array in arrays:
        lines.append("    uint16_t(std::size(%s)), // %s" % (array, selector))
    lines.append("};")
    lines.append("")
    lines.append("static_assert(std::size(keywordTables) == KT_COUNT &&")
    lines.append("              std::size(keywordCounts) == KT_COUNT);")
    return "\n".join(lines) + "\n"


def main():
    commands = parse_coded(COMMANDS)
    functions = parse_coded(FUNCTIONS)
    properties = parse_coded(GLOBAL_PROPERTIES) + parse_coded(OBJECT_PROPERTIES)
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    outputs = {
        "src/script/CXCodes.h": codes_header(commands, functions),
        "src/kernel/objects/CXPropertyCodes.h": property_codes_header(properties),
        "src/script/CXKeywords_tables.cpp": tables_source(commands, functions, properties),
    }
    for path, text in outputs.items():
        with open(os.path.join(root, path), "w", encoding="latin-1", newline="\n") as out:
            out.write(text)
    print("commands %d words, functions %d words, properties %d words" % (
        sum(len(w) for _, w in commands), sum(len(w) for _, w in functions),
        sum(len(w) for _, w in properties)))


if __name__ == "__main__":
    main()
