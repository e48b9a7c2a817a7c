-- Lines counted from the end of a big text: a 200000-line text grows by a
-- line 20000 times, and each time its last line and the line before it
-- are read.
local S = tonumber(arg[1]) or 1
local parts = {}
for i = 1, 200000 * S do parts[#parts + 1] = i .. "\n" end
local t = table.concat(parts)
local function fromEnd(s, k)
  local e = #s
  if s:sub(e, e) == "\n" then e = e - 1 end
  local lines = {}
  local stop = e
  for _ = 1, k do
    local p = stop
    while p > 0 and s:byte(p) ~= 10 do p = p - 1 end
    lines[#lines + 1] = s:sub(p + 1, stop)
    stop = p - 1
  end
  return lines[k]
end
local total = 0
for i = 1, 20000 do
  t = t .. i .. "\n"
  total = total + tonumber(fromEnd(t, 1)) + tonumber(fromEnd(t, 2))
end
print(total)
