-- Whole-text operations on a big text: toUpper, toLower, contains and
-- is in on a text of 200,000 lines, 5 times, then every case-sensitive
-- match of offset with a skip.
local S = tonumber(arg[1]) or 1
local parts = {}
for i = 1, 200000 * S do
  if i % 10 == 0 then
    parts[i] = "Line " .. i .. " holds the Needle among some filler words\n"
  else
    parts[i] = "Line " .. i .. " holds nothing but some other filler words\n"
  end
end
local t = table.concat(parts)
local hits, u, v = 0, nil, nil
local function has(text, part) return string.find(text, part, 1, true) and 1 or 0 end
for _ = 1, 5 do
  u = string.upper(t)
  v = string.lower(u)
  hits = hits + has(v, "needle") + has(u, "ABSENT") + has(u, "LINE 2000 HOLDS") + has(v, "line 1 holds")
end
local skip = 0
while true do
  local i = string.find(t, "Needle", skip + 1, true)
  if not i then break end
  skip = i
  hits = hits + 1
end
print(hits .. " " .. skip .. " " .. #v)
