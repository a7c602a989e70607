-- The benchmark rings of PID stages in Lua 5.4: one function per block, its
-- state in upvalues, values copied along the ring before the blocks run,
-- the fixed-step TIME sequence of the simulator.
-- usage: lua5.4 chain.lua STAGES LENGTH STEP [varied [outputs]]
-- varied runs the ring of differing stages (make-examples --varied);
-- outputs prints every stage's last output, one a line, in the ring's order.
local stages = tonumber(arg[1]) or 100
local length = tonumber(arg[2]) or 10
local step = tonumber(arg[3]) or 0.001
local varied = arg[4] == "varied"
local print_all = varied and arg[5] == "outputs"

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

-- A PID stage with its own lag plant, disturbed by the previous stage: the
-- script of make-examples --varied, operation for operation; n counts from 0.
local function make_varied_stage(n)
  local kp, ki, kd, a, w, phase, c, tau, integral, last, y = 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
  local function start()
    kp = 0.6 + 0.3 * math.sin(1.3 * n)
    ki = 1.5 + 0.5 * math.sin(2.1 * n + 1)
    kd = 0.01 + 0.005 * math.sin(0.7 * n + 2)
    a = 0.3 + 0.1 * math.sin(1.1 * n + 3)
    w = 1 + 0.5 * math.sin(1.9 * n + 4)
    phase = 0.37 * n
    c = 0.2 + 0.1 * math.sin(0.9 * n + 5)
    tau = 0.2 + 0.1 * math.sin(1.7 * n + 6)
    integral = 0.4 * math.sin(2.3 * n + 7)
    y = 0.9 * math.sin(0.3 * n + 8)
  end
  return function(u, time, dtime)
    if time == 0 then start() end
    local e = a * math.sin(w * time + phase) - y
    integral = integral + e * dtime
    local d = 0
    if dtime > 0 then d = (e - last) / dtime end
    last = e
    local v = sat(kp * e + ki * integral + kd * d, -1, 1)
    y = y + (v + c * u - y) * (1 - math.exp(0 - dtime / tau))
    return y
  end
end

local blocks, inputs, outputs = {}, {}, {}
for i = 1, stages do
  -- a float index, as the script's number is
  blocks[i] = varied and make_varied_stage(i - 1.0) or make_stage()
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
if print_all then
  for i = 1, stages do print(string.format("%.17g", outputs[i])) end
else
  print(string.format("cycles=%d y=%.17g", cycles, outputs[stages]))
end
