-- Walking every line of a big text, several times over.
local S = tonumber(arg[1]) or 1
local parts = {}
for i = 1, 200000 * S do parts[i] = "line " .. i .. "\n" end
local t = table.concat(parts)
local total = 0
for _ = 1, 10 do
  for line in string.gmatch(t, "([^\n]*)\n") do total = total + #line end
end
print(total)
