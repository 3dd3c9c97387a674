-- The smallest case that runs: one application, which greets the platform once the engine has
-- finished loading the case.
local app = ae.ARApplicationController:shared_instance():add_application_with_name("hello")

app:set_script_loading_finish_handler(function()
    local greeting = ae.MapData()
    greeting:put_string("greeting", "hello from the case")
    greeting:put_string("platform", app:get_platform_name())
    greeting:put_string("engine_version", app:get_engine_version())
    app:get_lua_handler():send_message_tosdk(greeting)
end)
