-- The application's access pattern under many clients: each request is one of 200 members
-- reading their company's project list, one project, the team or their profile, or an
-- administrator changing a project. Tokens come from the file named by the TOKENS variable
-- (line n is user n's token).
local tokens = {}

local function id(prefix, n)
  return string.format("%s-0000-4000-8000-%012x", prefix, n)
end

init = function(args)
  for line in io.lines(os.getenv("TOKENS")) do
    tokens[#tokens + 1] = line
  end
  math.randomseed(os.time() + math.floor(os.clock() * 1000000))
end

request = function()
  local user = math.random(1, #tokens)
  local company = math.floor((user - 1) / 10) + 1
  local project = (company - 1) * 50 + math.random(1, 50)
  -- Headers given to wrk.format replace wrk's own (the apikey and Host): start from a copy.
  local headers = {}
  for k, v in pairs(wrk.headers) do
    headers[k] = v
  end
  headers["Authorization"] = "Bearer " .. tokens[user]
  local pick = math.random(1, 100)
  if pick <= 40 then
    -- The money columns are read through project_commercial_values by members with the commercial
    -- right only, as the app does; a member's read of projects names the columns it may read.
    return wrk.format("GET", "/rest/v1/projects?select=id,project_name,job_number,status&workspace_id=eq."
      .. id("cccccccc", company) .. "&order=created_at.desc&limit=50", headers)
  elseif pick <= 60 then
    return wrk.format("GET", "/rest/v1/projects?select=id,project_name,job_number,status,delay_notes&id=eq." .. id("dddddddd", project), headers)
  elseif pick <= 75 then
    return wrk.format("GET", "/rest/v1/workspace_members?select=id,display_name,role,status&workspace_id=eq."
      .. id("cccccccc", company), headers)
  elseif pick <= 85 then
    return wrk.format("GET", "/rest/v1/profiles?select=*&id=eq." .. id("bbbbbbbb", user), headers)
  end
  local admin = (company - 1) * 10 + 1
  headers["Authorization"] = "Bearer " .. tokens[admin]
  headers["Content-Type"] = "application/json"
  return wrk.format("PATCH", "/rest/v1/projects?id=eq." .. id("dddddddd", project), headers,
    '{"delay_notes":"checked ' .. math.random(1, 1000000) .. '"}')
end

