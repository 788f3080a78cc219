-- Reads of one row by a random key, eight sent behind each other on a connection before the
-- first answer is read (HTTP pipelining).
local depth = 8
request = function()
  local reads = {}
  for i = 1, depth do
    reads[i] = wrk.format("GET", "/rest/v1/bench_items?select=*&id=eq." .. math.random(1, 10000))
  end
  return table.concat(reads)
end
