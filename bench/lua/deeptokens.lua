-- Token reads deep in a big text: the second token of every line of a
-- script-like text of 10,000 lines, read in order through the whole text.
local S = tonumber(arg[1]) or 1
local n = 10000 * S
local parts = {}
for i = 1, n do parts[i] = "put " .. i .. " into x\n" end
local tokens = {}
for w in string.gmatch(table.concat(parts), "%S+") do tokens[#tokens + 1] = w end
local total = 0
for k = 1, n do total = total + tonumber(tokens[4 * k - 2]) end
print(total)
