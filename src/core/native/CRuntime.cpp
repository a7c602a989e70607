/*
 * Holds the C text put around a network's generated code, and the compiler flags for building it.
 * kCRuntimeHead declares the structs of the network's tables and state, plus the helpers the block
 * functions call: cv_builtin caches a built-in's last result, while cv_enter and cv_fail check
 * stops and depth and record a failure with its path and time. kCRuntimeTail defines the corvane_
 * API and, under CORVANE_MAIN, a command-line runner. Both rely on names neither string defines,
 * such as cv_doc_root, cv_nodes, cv_initial and CV_CELLS, so generated code must supply them
 * before the tail.
 */
#include "native/CRuntime.h"

// cv_builtin compares arguments by their bytes, so -0.0 misses a cached +0.0, and a NaN hits only
// with the same bits. cv_fail_path sums the path's parts up to the root, then copies them
// backwards from the end of one buffer; without memory it points at the block's own part, skipping
// a leading '/'. cv_shortest bisects 1 to 17 digits, strips trailing zeros and picks the shorter
// form: 0.1 gives "0.1" (3 characters against 5 for "1e-01"), and 1e22 gives "1e+22" against 23
// fixed digits. cv_fail returns 0, so routines return it directly.
const char* const kCRuntimeHead = R"C(
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Script-function calls nested deeper than this fail with a message. */
#define CV_MAX_CALL_DEPTH 4000

/* The last argument and result of a built-in function: the blocks of a
   network often take the same function of the same value in one cycle. */
struct cv_last {
    int valid;
    unsigned char arg[sizeof(double)];
    double result;
};

/* A block by its part of the path after its parent's part: "Name#2" at the
   root, "/Name" below a block. Its variables are cv_vars[first] up to
   cv_vars[end], which blocks of one script share. Parts are bytes of
   cv_text. */
struct cv_node {
    int parent;  /* -1 at the root */
    int text;    /* -1 ends the table */
    int base;    /* the cell its variables are counted from */
    int first, end;
};

/* A variable by its part of the path, ".var", and its cell after its
   block's base. */
struct cv_var {
    int text;
    int cell;
};

/* A cell whose value does not start as +0.0. */
struct cv_init {
    int cell;  /* -1 ends the table */
    double value;
};

/* A link copies the value of cell `from` to cell `to`. */
struct cv_link {
    int to, from;
};

struct cv_net {
    double *v;             /* every port and global of the network */
    volatile int stop;     /* set by corvane_stop, maybe from another thread */
    int depth;             /* script-function calls under way in the block */
    double sim_time;       /* of the last cycle run */
    const struct cv_node *nodes;
    const char *text;      /* of the nodes */
    const char *failed_block;
    char *failed_path;     /* failed_block when it holds the whole path */
    int failed_line, failed_column;  /* of the failing name or call in the script */
    char failure[320];     /* a message of up to 255 characters and the time */
    struct cv_last last[13];
};

/* One of several blocks in a row that run the same code. */
struct cv_block {
    int base, time, dtime;  /* its first value, its TIME and DTIME */
    int node;
};

static double cv_builtin(struct cv_net *net, int k, double (*f)(double), double x)
{
    struct cv_last *last = &net->last[k];
    if (!last->valid || memcmp(last->arg, &x, sizeof x) != 0) {
        last->valid = 1;
        memcpy(last->arg, &x, sizeof x);
        last->result = f(x);
    }
    return last->result;
}

/* The path of the block at entry `node`, put together only when a block
   fails, so the file holds each name once; its own part when there is no
   memory for the whole. */
static void cv_fail_path(struct cv_net *net, int node)
{
    size_t size = 1, n;
    int k;
    char *end;
    for (k = node; k >= 0; k = net->nodes[k].parent) size += strlen(net->text + net->nodes[k].text);
    free(net->failed_path);
    net->failed_path = (char *)malloc(size);
    net->failed_block = net->failed_path;
    if (net->failed_path == NULL) {
        net->failed_block = net->text + net->nodes[node].text + (net->nodes[node].parent >= 0);
        return;
    }
    end = net->failed_path + size - 1;
    *end = '\0';
    for (k = node; k >= 0; k = net->nodes[k].parent) {
        n = strlen(net->text + net->nodes[k].text);
        end -= n;
        memcpy(end, net->text + net->nodes[k].text, n);
    }
}

/* Whether m * 10^k reads back as a. */
static int cv_reads_back(double a, unsigned long long m, int k)
{
    char text[48];
    snprintf(text, sizeof text, "%llue%d", m, k);
    return strtod(text, NULL) == a;
}

/* Of the decimals m * 10^k with n significant digits that read back as a > 0,
   the nearest to a: the n digits nearest to a, or else the neighbour of
   their last digit on a's side (the one on the other side lies farther off
   and never reads back). 0 when no n digits read back. */
static int cv_digits(double a, int n, unsigned long long *m, int *k)
{
    char sci[40];
    const char *c;
    snprintf(sci, sizeof sci, "%.*e", n - 1, a);
    *m = 0;
    for (c = sci; *c != 'e'; c++)
        if (*c != '.') *m = *m * 10 + (unsigned long long)(*c - '0');
    *k = atoi(c + 1) - (n - 1);
    if (cv_reads_back(a, *m, *k)) return 1;
    if (cv_reads_back(a, *m + 1, *k)) { ++*m; return 1; }
    if (cv_reads_back(a, *m - 1, *k)) { --*m; return 1; }
    return 0;
}

/* x as corvane-sim writes it (std::to_chars): the fewest digits that read
   back as x, the nearest to x of those, in fixed or exponent notation,
   whichever is shorter (fixed on a tie; a whole number then with every digit
   printf gives it); every NaN as nan. */
static void cv_shortest(char *out, size_t size, double x)
{
    const char *sign = signbit(x) ? "-" : "";
    double a = fabs(x);
    unsigned long long m = 0;
    char digits[24];
    int low = 1, high = 17, k = 0, count, exponent, fixed, sci;
    if (x != x) { snprintf(out, size, "nan"); return; }
    if (isinf(x)) { snprintf(out, size, "%sinf", sign); return; }
    if (a == 0) { snprintf(out, size, "%s0", sign); return; }
    /* 17 digits always read back, and n digits do whenever fewer do */
    while (low < high) {
        int n = (low + high) / 2;
        if (cv_digits(a, n, &m, &k)) high = n;
        else low = n + 1;
    }
    cv_digits(a, low, &m, &k);
    while (m % 10 == 0) { m /= 10; k++; }
    count = snprintf(digits, sizeof digits, "%llu", m);
    exponent = k + count - 1;
    sci = count + (count > 1) + (exponent <= -100 || exponent >= 100 ? 5 : 4);
    if (exponent >= count - 1) fixed = snprintf(NULL, 0, "%.0f", a);
    else if (exponent >= 0) fixed = count + 1;
    else fixed = count + 1 - exponent;
    if (fixed > sci)
        snprintf(out, size, "%s%c%s%se%c%02d", sign, digits[0], count > 1 ? "." : "", digits + 1,
                 exponent < 0 ? '-' : '+', abs(exponent));
    else if (exponent >= count - 1)
        snprintf(out, size, "%s%.0f", sign, a);
    else if (exponent >= 0)
        snprintf(out, size, "%s%.*s.%s", sign, exponent + 1, digits, digits + exponent + 1);
    else /* fixed is no longer than sci here, so at most three zeros lead */
        snprintf(out, size, "%s0.%.*s%s", sign, -exponent - 1, "0000", digits);
}

/* Keeps the run's failure: the block's path, the place in its script, and
   the message cut to 255 characters as the engine cuts it, saying when
   without its full stop and line break. */
static int cv_fail(struct cv_net *net, int block, int line, int column, const char *format, const char *name)
{
    char time[40];
    size_t n;
    snprintf(net->failure, 256, format, name);
    n = strlen(net->failure);
    if (n > 0 && net->failure[n - 1] == '\n') net->failure[--n] = '\0';
    if (n > 0 && net->failure[n - 1] == '.') net->failure[--n] = '\0';
    cv_shortest(time, sizeof time, net->sim_time);
    snprintf(net->failure + n, sizeof net->failure - n, " at simulated time %s s.", time);
    net->failed_line = line;
    net->failed_column = column;
    cv_fail_path(net, block);
    return 0;
}

/* Whether a call may go on: a stopped run fails without a message, a call
   nested too deeply with one. */
static int cv_enter(struct cv_net *net, int block, int line, int column, const char *format, const char *name)
{
    if (net->stop) return 0;
    if (net->depth >= CV_MAX_CALL_DEPTH) return cv_fail(net, block, line, column, format, name);
    return 1;
}
)C";

// corvane_create zeroes every cell through calloc, then writes the cv_initial entries up to the
// one whose cell is -1. corvane_run tests the length only after a cycle has run and been reported,
// so the cycle whose time first passes length is the last; a failed cycle ends the run even when
// after_cycle accepts it. corvane_probe follows "Sub/Block.x" in one pass: root node "Sub" matches
// before '/', nodes under it are tried at offset 3, "/Block" matches, and ".x" is compared with
// its variables. main exits with 64 on bad arguments, 2 on memory or run failure, and 5 when
// stdout fails.
const char* const kCRuntimeTail = R"C(
/* ---- API ---- */

typedef struct cv_net corvane_net;

/* A network with every value as the model left it after compiling; NULL
   when there is no memory for it. */
corvane_net *corvane_create(void)
{
    const struct cv_init *init;
    corvane_net *net = (corvane_net *)calloc(1, sizeof *net);
    if (net == NULL) return NULL;
    net->v = (double *)calloc(CV_CELLS > 0 ? CV_CELLS : 1, sizeof *net->v);
    if (net->v == NULL) {
        free(net);
        return NULL;
    }
    for (init = cv_initial; init->cell >= 0; init++) net->v[init->cell] = init->value;
    net->nodes = cv_nodes;
    net->text = cv_text;
    return net;
}

void corvane_destroy(corvane_net *net)
{
    if (net == NULL) return;
    free(net->failed_path);
    free(net->v);
    free(net);
}

/* One cycle at simulated time `time` after a step of `dtime`: every link
   copies, then every block runs, in list order. 1 when every block ran to
   its end; 0 at the first failure (see corvane_failure) or once stopped. */
int corvane_step(corvane_net *net, double time, double dtime)
{
    net->depth = 0;
    net->sim_time = time;
    return cv_doc_root(net, time, dtime);
}

/* The fixed-step run of the engine, on the engine's own clock, until the
   time passes `length`. after_cycle, when given, sees each cycle's time and
   outcome and returns 0 to end the run. Returns 1 when the run reached its
   length, 0 when a failure, a stop or after_cycle ended it. */
int corvane_run(corvane_net *net, double length, double step,
                int (*after_cycle)(void *context, double time, int ok), void *context)
{
    cv_fixed_clock clock = CV_FIXED_CLOCK_START;
    double dtime;
    int ok;
    net->sim_time = 0.0;
    while (!net->stop) {
        dtime = cv_clock_begin(&clock);
        net->sim_time = clock.time;
        ok = corvane_step(net, clock.time, dtime);
        if (after_cycle != NULL && !after_cycle(context, clock.time, ok)) return 0;
        if (!ok) return 0;
        if (clock.time > length) return 1;
        cv_clock_end(&clock, step);
    }
    return 0;
}

/* Ends the run at the next loop, call or cycle; safe from another thread. */
void corvane_stop(corvane_net *net) { net->stop = 1; }

/* The simulated time of the last cycle run. */
double corvane_time(const corvane_net *net) { return net->sim_time; }

/* The value of "Block.var" or "Sub/Block.var" (NAME#N for the N-th of blocks
   that share a name; a '\' before a '/', '.', '#' or '\' in a name); NULL
   when the network has no variable of exactly that path. The table lists a
   block's children after it, so one pass follows the path down. */
double *corvane_probe(corvane_net *net, const char *path)
{
    const struct cv_node *p;
    const struct cv_var *var;
    int at = -1;
    size_t used = 0, n;
    for (p = cv_nodes; p->text >= 0; p++) {
        n = strlen(cv_text + p->text);
        if (p->parent != at || strncmp(cv_text + p->text, path + used, n) != 0) continue;
        if (path[used + n] == '.') {
            for (var = cv_vars + p->first; var < cv_vars + p->end; var++)
                if (strcmp(cv_text + var->text, path + used + n) == 0) return &net->v[p->base + var->cell];
            return NULL;
        }
        if (path[used + n] != '/') continue;
        at = (int)(p - cv_nodes);
        used += n;
    }
    return NULL;
}

/* The path of the block whose failure ended the run, and the failure's text;
   NULL and "" when none failed with a message. */
const char *corvane_failed_block(const corvane_net *net) { return net->failed_block; }
const char *corvane_failure(const corvane_net *net) { return net->failure; }

/* Where in its block's script the failure happened: the line and column of
   the failing name or call, as the compiler counts them. */
int corvane_failed_line(const corvane_net *net) { return net->failed_line; }
int corvane_failed_column(const corvane_net *net) { return net->failed_column; }

/* The stack a thread running the network needs: script calls nested
   CV_MAX_CALL_DEPTH deep below a block's module, each of at most
   CV_FRAME_BYTES, and a MiB for the documents' cycles, the C library and
   the caller. */
size_t corvane_stack_size(void)
{
    return (size_t)(CV_MAX_CALL_DEPTH + 1) * CV_FRAME_BYTES + ((size_t)1 << 20);
}

#ifdef CORVANE_MAIN
#include <pthread.h>

/* A CSV header field, quoted when it holds a comma, a quote or a line break. */
static void cv_field(const char *text)
{
    const char *c;
    if (strpbrk(text, ",\"\r\n") == NULL) { fputs(text, stdout); return; }
    putchar('"');
    for (c = text; *c != '\0'; c++) {
        if (*c == '"') putchar('"');
        putchar(*c);
    }
    putchar('"');
}

struct cv_rows {
    int count;
    double **cells;
};

static int cv_row(void *context, double time, int ok)
{
    const struct cv_rows *rows = (const struct cv_rows *)context;
    char text[400];
    int i;
    (void)ok;
    cv_shortest(text, sizeof text, time);
    fputs(text, stdout);
    for (i = 0; i < rows->count; i++) {
        cv_shortest(text, sizeof text, *rows->cells[i]);
        putchar(',');
        fputs(text, stdout);
    }
    putchar('\n');
    return !ferror(stdout);
}

struct cv_main_run {
    corvane_net *net;
    double length, step;
    struct cv_rows *rows;
    int done;
};

static void *cv_run_thread(void *context)
{
    struct cv_main_run *run = (struct cv_main_run *)context;
    run->done = corvane_run(run->net, run->length, run->step, cv_row, run->rows);
    return NULL;
}

/* Runs on a thread with the stack the network needs, which may pass the
   main thread's; 0 or the system's reason it refuses such a thread. */
static int cv_run_on_stack(struct cv_main_run *run)
{
    pthread_attr_t attr;
    pthread_t thread;
    int error = pthread_attr_init(&attr);
    if (error != 0) return error;
    error = pthread_attr_setstacksize(&attr, corvane_stack_size());
    if (error == 0) error = pthread_create(&thread, &attr, cv_run_thread, run);
    pthread_attr_destroy(&attr);
    if (error == 0) pthread_join(thread, NULL);
    return error;
}

static int cv_seconds(const char *text, double *seconds)
{
    char *end;
    *seconds = strtod(text, &end);
    return end != text && *end == '\0' && *seconds > 0 && isfinite(*seconds);
}

/* usage: PROGRAM [--length S] [--step S] [PROBE...]
   Writes the CSV of corvane-sim run: a header, then a row per cycle. */
int main(int argc, char **argv)
{
    double length = CV_LENGTH, step = CV_STEP;
    struct cv_rows rows;
    struct cv_main_run run;
    corvane_net *net = corvane_create();
    int i, error;
    if (net == NULL) { fputs("out of memory\n", stderr); return 2; }
    rows.count = 0;
    rows.cells = (double **)calloc((size_t)argc, sizeof *rows.cells);
    if (rows.cells == NULL) { fputs("out of memory\n", stderr); return 2; }
    for (i = 1; i < argc; i++) {
        if ((strcmp(argv[i], "--length") == 0 || strcmp(argv[i], "--step") == 0) && i + 1 < argc) {
            if (!cv_seconds(argv[i + 1], argv[i][2] == 'l' ? &length : &step)) {
                fprintf(stderr, "%s: bad %s '%s'\n", argv[0], argv[i] + 2, argv[i + 1]);
                return 64;
            }
            i++;
        } else if ((rows.cells[rows.count] = corvane_probe(net, argv[i])) != NULL) {
            rows.count++;
        } else {
            fprintf(stderr, "%s: no such probe '%s'\n", argv[0], argv[i]);
            return 64;
        }
    }
    if (!(length > 0) || !(step > 0)) {
        fprintf(stderr, "%s: give --length and --step above zero\n", argv[0]);
        return 64;
    }
    fputs("time", stdout);
    for (i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--length") == 0 || strcmp(argv[i], "--step") == 0) { i++; continue; }
        putchar(',');
        cv_field(argv[i]);
    }
    putchar('\n');
    run.net = net;
    run.length = length;
    run.step = step;
    run.rows = &rows;
    error = cv_run_on_stack(&run);
    if (error != 0) {
        fprintf(stderr, "%s: cannot start the run with a stack of %lu MiB: %s\n", argv[0],
                (unsigned long)(corvane_stack_size() >> 20), strerror(error));
        return 2;
    }
    if (fflush(stdout) != 0 || ferror(stdout)) { fprintf(stderr, "%s: cannot write stdout\n", argv[0]); return 5; }
    if (!run.done) {
        char text[400];
        cv_shortest(text, sizeof text, corvane_time(net));
        if (corvane_failed_block(net) != NULL)
            fprintf(stderr, "%s: run failed: %s:%d:%d: %s\n", argv[0], corvane_failed_block(net),
                    corvane_failed_line(net), corvane_failed_column(net), corvane_failure(net));
        else
            fprintf(stderr, "%s: the run failed at simulated time %s s\n", argv[0], text);
        return 2;
    }
    free(rows.cells);
    corvane_destroy(net);
    return 0;
}
#endif
)C";

// -ffp-contract=off keeps the compiler from fusing a multiply and an add into one rounding, and
// -fno-fast-math leaves the value-changing fast-math optimizations off. The -fno-builtin- flags
// stop the compiler from folding or replacing those libm calls with its own versions, so each
// reaches the C library at run time.
const char* const kCFlags[] = {
    "-std=c99", "-ffp-contract=off", "-fno-fast-math",
    "-fno-builtin-sin", "-fno-builtin-asin", "-fno-builtin-cos", "-fno-builtin-acos", "-fno-builtin-tan",
    "-fno-builtin-atan", "-fno-builtin-exp", "-fno-builtin-log", "-fno-builtin-log10", "-fno-builtin-pow",
};
// The count comes from the array's size, so it follows any flag added or removed.
const size_t kCFlagCount = sizeof kCFlags / sizeof kCFlags[0];
