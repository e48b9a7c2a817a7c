-- Nested chunks deep in a big text: item 3 of every line of a text of
-- 300,000 lines, read in order.
local S = tonumber(arg[1]) or 1
local n = 300000 * S
local parts = {}
for i = 1, n do parts[i] = "row " .. i .. "," .. i * 2 .. "," .. i % 97 .. ",end\n" end
local t = table.concat(parts)
local total = 0
for line in string.gmatch(t, "([^\n]*)\n") do
  local third = string.match(line, "^[^,]*,[^,]*,([^,]*)")
  total = total + tonumber(third)
end
print(total)
