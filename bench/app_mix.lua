-- The public routes as end users load them, over the generated catalogue (site 1, videos
-- 1..VIDEOS). Each request picks a route at random; ROUTE=name keeps one route only.
-- done() prints "RESULT requests/s p50_us p99_us requests socket_errors".
-- FILTER (category, types, album, person, random, none), SORT and OFFSET pin the video list's
-- filter, sort and offset instead of drawing them, SEARCH (one, common) the search's keyword
-- (one match, or a whole-table reply). LIMITS=h5 asks the recommendation with the H5 home's
-- limits instead of the larger ones. STATUS=1 also counts the answers by status class and done()
-- adds "STATUS 2xx 3xx 4xx 5xx 503".
local videos = tonumber(os.getenv("VIDEOS") or "100000")
local only = os.getenv("ROUTE")
local hot = math.floor(videos / 2) + 1
local atlases = math.floor(videos / 5)

-- A visible video of site 1: the seed puts every hundredth one (ids ending in 99) on site 2, and
-- a detail or summary of one of those is a 404 the mix did not mean to ask for.
local function id()
  local v
  repeat v = math.random(1, videos) until v % 100 ~= 99
  return v
end
local function ids(n, top)
  local t = {}
  for i = 1, n do t[i] = tostring(math.random(1, top)) end
  return t
end
local function basics(kind, top)
  local items = {}
  for _, v in ipairs(ids(50, top)) do
    items[#items + 1] = '{"resource_id":"' .. v .. '","episode":"1"}'
  end
  return '{"site_id":"1","resource_type":"' .. kind .. '","list":[' .. table.concat(items, ",") .. "]}"
end
local sorts = {"created_at", "updated_at", "popularity"}
local offsets = {0, 1000, 50000}
local filters = {category = 1, types = 2, album = 3, person = 4, random = 5, none = 6}
local pinned_filter = filters[os.getenv("FILTER") or ""]
local pinned_sort = os.getenv("SORT")
local pinned_offset = os.getenv("OFFSET")
local h5_limits = os.getenv("LIMITS") == "h5"
local pinned_search = os.getenv("SEARCH")

-- name -> function returning method, path, body
local routes = {
  video_list = function()
    local q = "/v1/app/video?site_id=1&limit=20&sort=" .. (pinned_sort or sorts[math.random(#sorts)]) ..
      "&offset=" .. (pinned_offset or offsets[math.random(#offsets)])
    local f = pinned_filter or math.random(6)
    if f == 1 then q = q .. "&category_id=" .. math.random(1, 60) end
    if f == 2 then q = q .. "&types=" .. math.random(1, 200) end
    if f == 3 then q = q .. "&album_id=" .. math.random(1, 50) end
    if f == 4 then q = q .. "&person_id=" .. math.random(1, math.max(100, atlases)) end
    if f == 5 then q = q .. "&order=random" end
    return "GET", q
  end,
  video_recommend = function()
    if h5_limits then
      return "GET", "/v1/app/video_recommend?site_id=1&latest_limit=6&hot_limit=6&category_limit=4" ..
        "&album_limit=2&category_video_limit=6&album_video_limit=6"
    end
    return "GET", "/v1/app/video_recommend?site_id=1&latest_limit=12&hot_limit=12&category_limit=6" ..
      "&album_limit=4&category_video_limit=12&album_video_limit=12"
  end,
  video_navigation = function() return "GET", "/v1/app/video_navigation?site_id=1" end,
  video_search = function()
    -- One match (the seed names one video so) or a common keyword (a whole-table reply).
    local one = pinned_search == "one" or (pinned_search ~= "common" and math.random(2) == 1)
    local k = one and "%E5%AD%A4%E9%B9%9C" or "%E5%B1%B1"  -- 孤鹜, 山
    return "GET", "/v1/app/video_search?site_id=1&limit=20&keyword=" .. k
  end,
  video_filter = function() return "GET", "/v1/app/video_filter?site_id=1&category_id=" .. math.random(1, 60) end,
  video_details = function()
    local v = math.random(4) == 1 and hot or id()
    return "GET", "/v1/app/video_details?site_id=1&limit=10&id=" .. v
  end,
  video_role = function() return "GET", "/v1/app/video_role?site_id=1&id=" .. id() end,
  actor = function() return "GET", "/v1/app/actor?site_id=1&limit=20&offset=" .. offsets[math.random(2)] end,
  actor_details = function() return "GET", "/v1/app/actor_details?site_id=1&id=" .. math.random(1, 100) end,
  actor_category_query = function() return "GET", "/v1/app/actor_category_query?site_id=1" end,
  actor_with_video = function()
    return "GET", "/v1/app/actor_with_video?site_id=1&limit=20&person_id=" .. math.random(1, 100)
  end,
  advertising = function() return "GET", "/v1/app/advertising?library_id=1&limit=20" end,
  template = function() return "GET", "/v1/app/template?id=1" end,
  picture_recommend = function()
    return "GET", "/v1/app/picture_recommend?site_id=1&free_limit=12&hot_limit=12&category_limit=6"
  end,
  category_query = function() return "GET", "/v1/app/category_query?site_id=1&module=1&limit=100" end,
  picture_filter = function() return "GET", "/v1/app/picture_filter?site_id=1" end,
  picture = function()
    return "GET", "/v1/app/picture?site_id=1&limit=20&sort=" .. sorts[math.random(#sorts)] ..
      "&offset=" .. offsets[math.random(2)]
  end,
  picture_details = function() return "GET", "/v1/app/picture_details?site_id=1&id=" .. math.random(1, atlases) end,
  article_recommend = function()
    return "GET", "/v1/app/article_recommend?site_id=1&latest_limit=12&hot_limit=12&free_limit=12&category_limit=6"
  end,
  article_filter = function() return "GET", "/v1/app/article_filter?site_id=1" end,
  article = function()
    return "GET", "/v1/app/article?site_id=1&limit=20&sort=" .. sorts[math.random(#sorts)] ..
      "&offset=" .. offsets[math.random(2)]
  end,
  article_details = function() return "GET", "/v1/app/article_details?site_id=1&id=" .. math.random(1, atlases) end,
  article_chapter_details = function()
    return "GET", "/v1/app/article_chapter_details?number=1&article_id=" .. math.random(1, atlases)
  end,
  picture_chapter_details = function()
    return "GET", "/v1/app/picture_chapter_details?number=1&picture_id=" .. math.random(1, atlases)
  end,
  article_chapter = function()
    return "GET", "/v1/app/article_chapter?limit=20&article_id=" .. math.random(1, atlases)
  end,
  picture_chapter = function()
    return "GET", "/v1/app/picture_chapter?limit=20&picture_id=" .. math.random(1, atlases)
  end,
  resource = function()
    return "GET", "/v1/app/resource?site_id=1&resource_type=1&episode=1&resource_id=" .. id()
  end,
  resource_basic_list = function()
    local k = math.random(2)
    if k == 1 then return "POST", "/v1/app/resource_basic_list", basics(1, videos) end
    return "POST", "/v1/app/resource_basic_list", basics(2, atlases)
  end,
  update_popularity = function()
    if math.random(2) == 1 then
      return "POST", "/v1/app/update_popularity",
        '{"site_id":"1","module":1,"pop_view":1,"resource_id":"' .. id() .. '"}'
    end
    return "POST", "/v1/app/update_popularity",
      '{"site_id":"1","module":1,"pop_view":1,"resource_id_list":["' .. table.concat(ids(50, videos), '","') .. '"]}'
  end,
}

local names = {}
for name in pairs(routes) do
  if only == nil or only == "" or only == name then names[#names + 1] = name end
end
table.sort(names)

local threads = {}
function setup(thread)
  thread:set("seed", math.random(1, 1000000))
  threads[#threads + 1] = thread
end

if os.getenv("STATUS") == "1" then
  answered = {0, 0, 0, 0, 0, 0}  -- by class, then the 503s among the 5xx
  function response(status)
    local class = math.floor(status / 100)
    if class >= 1 and class <= 5 then answered[class] = answered[class] + 1 end
    if status == 503 then answered[6] = answered[6] + 1 end
  end
end

function init(args)
  math.randomseed(seed or 1)
end

function request()
  local method, path, body = routes[names[math.random(#names)]]()
  -- The headers given on wrk's command line (-H) too.
  local headers = {}
  for k, v in pairs(wrk.headers) do headers[k] = v end
  if body then headers["Content-Type"] = "application/json" end
  return wrk.format(method, path, headers, body)
end

function done(summary, latency, requests)
  local secs = summary.duration / 1e6
  local e = summary.errors
  io.write(string.format("RESULT %.1f %d %d %d %d\n", summary.requests / secs,
    latency:percentile(50), latency:percentile(99), summary.requests,
    e.connect + e.read + e.write + e.timeout))
  if os.getenv("STATUS") ~= "1" then return end
  local sum = {0, 0, 0, 0, 0, 0}
  for _, t in ipairs(threads) do
    local a = t:get("answered")
    for i = 1, 6 do sum[i] = sum[i] + a[i] end
  end
  io.write(string.format("STATUS %d %d %d %d %d\n", sum[2], sum[3], sum[4], sum[5], sum[6]))
end
