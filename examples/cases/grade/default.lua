-- A look applied to every frame: the camera is softened by the engine's Gaussian blur, made by
-- its class name, then graded by a shader of the case's own (res/shader/grade.frag) that warms
-- the colours and darkens the corners, as strong as the properties registered below say.
local app = ae.ARApplicationController:shared_instance():add_application_with_name("grade")
local fm = ae.FilterManager:get_instance()

local blur = fm:create_filter("GaussianBlurFilter", "grade_blur")
fm:update_property_float(blur, "sigma", 1.5)

local grade = fm:create_filter_by_fragment_shader("Grade", "grade", "grade.frag")
fm:register_property_float(grade, "warmth", 0.6, "how far the colours lean to amber")
fm:register_property_float(grade, "vignette", 0.7, "how dark the corners get")
fm:register_property_vec3(grade, "tint", ae.ARVec3(1.0, 0.78, 0.55), "the colour the grade leans to")

fm:connect_filter_to_camera(blur)
fm:connect_filters_by_id(blur, grade)
fm:connect_filter_to_output(grade)

app:set_script_loading_finish_handler(function()
    local loaded = ae.MapData()
    loaded:put_string("look", "grade")
    loaded:put_string("blur", blur)
    loaded:put_string("grade", grade)
    app:get_lua_handler():send_message_tosdk(loaded)
end)
