/* The simulated time of a fixed-step run, written in the C that both the
   engine and a network's generated C text compile, so the two take their
   times from the same lines and cannot drift apart. The first two cycles
   both see TIME 0 and DTIME 0; after them each cycle's TIME is the time the
   step in force took effect plus that step times the cycles run with it,
   one product and one sum, so TIME never gathers the rounding of repeated
   sums and DTIME is the step exactly. */
#ifndef CORVANE_FIXED_STEP_CLOCK_H
#define CORVANE_FIXED_STEP_CLOCK_H

typedef struct cv_fixed_clock {
    int started;    /* whether the first cycle has run */
    double step;    /* the step in force, 0 until the third cycle */
    double origin;  /* the TIME of the last cycle before the step took effect */
    double count;   /* the cycles run with the step; whole doubles are exact to 2^53 */
    double time;    /* the TIME of the coming cycle, once begun */
} cv_fixed_clock;

#define CV_FIXED_CLOCK_START {0, 0.0, 0.0, 0.0, 0.0}

/* Begins the coming cycle: sets its TIME and returns its DTIME. */
static inline double cv_clock_begin(cv_fixed_clock *clock)
{
    if (clock->count == 0.0) return 0.0;
    clock->time = clock->origin + clock->count * clock->step;
    return clock->step;
}

/* After a cycle: the coming one is due `step` later. A step other than the
   one in force starts counting afresh from the cycle just run. */
static inline void cv_clock_end(cv_fixed_clock *clock, double step)
{
    if (!clock->started) {
        clock->started = 1;
        return;
    }
    if (step != clock->step) {
        clock->origin = clock->time;
        clock->step = step;
        clock->count = 0.0;
    }
    clock->count += 1.0;
}

#endif
