-- Chunk writes deep in a big text: item 2 of every line of a text of
-- 50,000 lines replaced in order, keeping its length.
local S = tonumber(arg[1]) or 1
local n = 50000 * S
local lines = {}
for i = 1, n do lines[i] = "row " .. i .. ",aa,end" end
for k = 1, n do lines[k] = string.gsub(lines[k], "^([^,]*),[^,]*", "%1,bb", 1) end
local t = table.concat(lines, "\n") .. "\n"
local aa = string.find(t, "aa", 1, true) or 0
print(#t .. " " .. lines[1]:match(",([^,]*),") .. " " .. lines[n]:match(",([^,]*),") .. " " .. aa)
