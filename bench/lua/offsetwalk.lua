-- Successive offset matches: every "needle" of a text of 400,000 lines
-- (about 16 MB), each search starting just after the previous match.
local S = tonumber(arg[1]) or 1
local parts = {}
for i = 1, 400000 * S do
  if i % 10 == 0 then
    parts[i] = "line " .. i .. " holds the needle among some filler words\n"
  else
    parts[i] = "line " .. i .. " holds nothing but some other filler words\n"
  end
end
local t = table.concat(parts)
local skip, found = 0, 0
while true do
  local i = string.find(t, "needle", skip + 1, true)
  if not i then break end
  skip = i
  found = found + 1
end
print(found .. " " .. skip)
