scene:set_event_handler(1, {}) scene:set_visible("x") scene:set_visible(nil)
scene:set_user_interaction_config("enable_touch_zone", 5) print(scene:get_enable_touch_zone())
print(scene:node_with_name("nope"), ae.ARScene.get_visible(nil))
local other = ae.ARScene() other = nil collectgarbage()
