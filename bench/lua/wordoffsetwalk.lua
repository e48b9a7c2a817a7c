-- Successive wordOffset and itemOffset matches: every word, then every
-- item, holding "needle" of a text of 200,000 words (items), each search
-- skipping the chunks up to the previous match.
local S = tonumber(arg[1]) or 1
local parts = {}
for i = 1, 200000 * S do
  parts[i] = (i % 10 == 0 and "needle" or "word") .. i .. ", "
end
local t = table.concat(parts)
local function walk(chunks, found)
  local skip = 0
  while true do
    local p = 0
    for k = skip + 1, #chunks do
      if string.find(chunks[k], "needle", 1, true) then
        p = k - skip
        break
      end
    end
    if p == 0 then return skip, found end
    skip = skip + p
    found = found + 1
  end
end
local words, items = {}, {}
for w in string.gmatch(t, "%S+") do words[#words + 1] = w end
for item in string.gmatch(t .. ",", "([^,]*),") do items[#items + 1] = item end
local w, found = walk(words, 0)
local i
i, found = walk(items, found)
print(found .. " " .. w .. " " .. i)
