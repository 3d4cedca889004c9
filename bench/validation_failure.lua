-- A request that passes decoding and fails its field rule: the whole API pipeline up to the
-- validator, answered 400 "VALIDATOR".
wrk.method = "POST"
wrk.path = "/v1/bench/add"
wrk.headers["Content-Type"] = "application/json"
wrk.body = '{"name":""}'
