local t = ae.TranslateMotionParam() t._duration = {} t._src_xyz = 1.5 t._delay = 2^40
local r = ae.RotateMotionParam:new() r._target_degree = 0.1 r:delete()
local s = ae.ScaleMotionParam() local a = ae.AnimationParam() a._name = true
local c = ae.ActionPriorityConfig() c.forward_logic = 0/0
