local ray = ae.Ray(ae.ARVec3(0, 0, -5), ae.ARVec3(0, 0, 1))
local box = ae.BoundingBox(ae.ARVec3(-1, -1, -1), ae.ARVec3(1, 1, 1))
print(ray:intersects(box), ray:intersects(ae.Plane(ae.ARVec3(0, 0, 1), ae.ARVec3(1, 0, 1), ae.ARVec3(0, 1, 1))))
local o = ae.OBB() local p = o._p3 o = nil collectgarbage() p.x = 1
ae.Plane():set_normal(ae.ARVec3(0, 0, 0)) box:merge(box) box:set(box)
