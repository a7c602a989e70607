/* The simulated time of a fixed-step run, written in the C that both the
   engine and a network's generated C text compile, so the two take their
   times from the same lines and cannot drift apart. The first two cycles
   both see TIME 0 and DTIME 0 (a last time of 0 marks a run that has not
   started); after them each cycle is one step further. */
#ifndef CORVANE_FIXED_STEP_CLOCK_H
#define CORVANE_FIXED_STEP_CLOCK_H

typedef struct cv_fixed_clock {
    double last;  /* the time the last cycle was due */
    double next;  /* the time the coming cycle is due */
    double time;  /* the TIME of the coming cycle, once begun */
} cv_fixed_clock;

/* Begins the coming cycle: sets its TIME and returns its DTIME. */
static inline double cv_clock_begin(cv_fixed_clock *clock)
{
    double dtime;
    if (clock->last == 0.0) clock->last = clock->next;
    dtime = clock->next - clock->last;
    clock->time += dtime;
    return dtime;
}

/* After a cycle: the coming one is due a step later. */
static inline void cv_clock_end(cv_fixed_clock *clock, double step)
{
    clock->last = clock->next;
    clock->next += step;
}

#endif
