-- A read of one row by a random key.
request = function()
  local id = math.random(1, 10000)
  return wrk.format("GET", "/rest/v1/bench_items?select=*&id=eq." .. id)
end
