-- Words counted from the end of a big text: a 200000-line text of two
-- words a line grows by a line 20000 times, and each time its last word
-- and the third word from the end are read.  Run as longline.lua or
-- longtokens.lua, the text is one line of 400000 words growing by two
-- words; as lasttokens.lua and longtokens.lua the work is the same (in
-- these texts blanks separate the tokens too).
local S = tonumber(arg[1]) or 1
local oneLine = arg[0]:match("([^/]*)$"):sub(1, 4) == "long"
local function piece(i)
  if oneLine then return " w " .. i end
  return "w " .. i .. "\n"
end
local parts = {}
for i = 1, 200000 * S do parts[#parts + 1] = piece(i) end
local t = table.concat(parts)
local function isSpace(b) return b == 32 or b == 10 or b == 9 or b == 13 end
local function fromEnd(s, k)
  local e = #s
  local word
  for _ = 1, k do
    while e > 0 and isSpace(s:byte(e)) do e = e - 1 end
    local p = e
    while p > 0 and not isSpace(s:byte(p)) do p = p - 1 end
    word = s:sub(p + 1, e)
    e = p
  end
  return word
end
local total = 0
for i = 1, 20000 do
  t = t .. piece(i)
  total = total + tonumber(fromEnd(t, 1)) + tonumber(fromEnd(t, 3))
end
print(total)
