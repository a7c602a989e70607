-- The benchmark ring of PID stages in Lua 5.4: one function per block, its
-- state in upvalues, values copied along the ring before the blocks run,
-- the fixed-step TIME sequence of the simulator.
-- usage: lua5.4 chain.lua STAGES LENGTH STEP
local stages = tonumber(arg[1]) or 100
local length = tonumber(arg[2]) or 10
local step = tonumber(arg[3]) or 0.001

local function sat(x, lo, hi)
  local v = x
  if v > hi then v = hi end
  if v < lo then v = lo end
  return v
end

local function make_stage()
  local e, integral, last = 0, 0, 0
  return function(u, time, dtime)
    local kp, ki, kd = 0.8, 0.5, 0.01
    e = math.sin(time) - u
    integral = integral + e * dtime
    local d = 0
    if dtime > 0 then d = (e - last) / dtime end
    last = e
    return sat(kp * e + ki * integral + kd * d, -1, 1)
  end
end

local blocks, inputs, outputs = {}, {}, {}
for i = 1, stages do
  blocks[i] = make_stage()
  inputs[i], outputs[i] = 0, 0
end

-- the first two cycles stand at 0; then cycle n runs at (n - 1) * step
local cycles, simtime, dt = 0, 0, 0
repeat
  if cycles >= 2 then
    dt = step
    simtime = (cycles - 1) * step
  end
  -- links first: each stage reads what its predecessor produced last cycle
  inputs[1] = outputs[stages]
  for i = 2, stages do inputs[i] = outputs[i - 1] end
  for i = 1, stages do outputs[i] = blocks[i](inputs[i], simtime, dt) end
  cycles = cycles + 1
until simtime > length
print(string.format("cycles=%d y=%.17g", cycles, outputs[stages]))
