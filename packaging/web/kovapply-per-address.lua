-- The per-address limit of the KOV receiver on lighttpd (mod_magnet, run before the
-- receiver): at most `limit` POSTs a minute from one address, a 429 beyond them.
-- The counts are kept in this script's Lua state, which lighttpd keeps for as long as the
-- server runs (a restart forgets them). Installed as /etc/lighttpd/kovapply-per-address.lua.
local limit, window = 6, 60

local counts = package.loaded["kovapply-per-address"]
if type(counts) ~= "table" then
  counts = { entries = 0 }
  package.loaded["kovapply-per-address"] = counts
end

local r = lighty.r
if r.req_attr["request.method"] ~= "POST" then return 0 end
local address = r.req_attr["request.remote-addr"] or ""
local now = os.time()

-- Forget addresses whose minute is over, now and then, so the table stays small.
if counts.entries > 10000 then
  for key, entry in pairs(counts) do
    if type(entry) == "table" and now - entry.start >= window then counts[key] = nil end
  end
  counts.entries = 0
end

local entry = counts[address]
if not entry or now - entry.start >= window then
  entry = { start = now, count = 0 }
  counts[address] = entry
  counts.entries = counts.entries + 1
end
entry.count = entry.count + 1
if entry.count > limit then
  local wait = entry.start + window - now
  r.resp_header["Retry-After"] = tostring(wait)
  r.resp_header["Content-Type"] = "text/plain; charset=utf-8"
  r.resp_body.set({ "429 Too Many Requests: too many applications from your address; please try again in " ..
                    wait .. " seconds\n" })
  return 429
end
return 0
