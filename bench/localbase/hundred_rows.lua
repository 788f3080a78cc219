-- A read of 100 consecutive rows from a random start.
request = function()
  local from = math.random(1, 9900)
  return wrk.format("GET", "/rest/v1/bench_items?select=*&id=gte." .. from .. "&order=id&limit=100")
end
