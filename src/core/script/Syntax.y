%code requires {
#include "script/Expression.h"
#include "script/Statement.h"

class Scanner;
class ScriptHost;
}

%code provides {
int yylex(YYSTYPE* pValue, YYLTYPE* pLocation, Scanner& scanner);
void yyerror(YYLTYPE* pLocation, Scanner& scanner, ScriptHost& host, const char* pText);

// Parses text into host; true when it parsed without an error and every
// include was read.
bool ParseScript(const char* pText, ScriptHost& host);
}

%code {
#include <cstdlib>

#include "script/Lexical.h"
#include "script/ScriptHost.h"

namespace {

void Report(ScriptHost& host, const YYLTYPE& loc, const char* pFormat, const char* pName)
{
    host.FormattedMessage(loc.first_line, loc.first_column, pFormat, pName);
}

using Declaration = void (ScriptHost::*)(const char* pName);

// Files one declared port or global; 0 when the name is taken.
int Declare(ScriptHost& host, char* pName, const YYLTYPE& loc, const char* pExists, Declaration add)
{
    if (host.NameTaken(pName)) {
        Report(host, loc, pExists, pName);
        std::free(pName);
        return 0;
    }
    (host.*add)(pName);
    std::free(pName);
    return 1;
}

int DeclareColored(ScriptHost& host, char* pName, int nColor, const YYLTYPE& loc, const char* pExists,
                   Declaration add)
{
    if (host.NameTaken(pName)) {
        Report(host, loc, pExists, pName);
        std::free(pName);
        return 0;
    }
    (host.*add)(pName);
    host.SetPortColor(pName, nColor);
    std::free(pName);
    return 1;
}

// A variable or call node of the name at that place.
expr* Named(int kind, char* pName, expr* left, const YYLTYPE& loc)
{
    expr* e = expr_new(kind, 0, pName, left, nullptr);
    e->line = loc.first_line;
    e->column = loc.first_column;
    return e;
}

bool IsConst(const expr* e) { return e != nullptr && e->kind == EXPR_CONST; }

expr* Binary(int kind, expr* left, expr* right)
{
    expr* e = expr_new(kind, 0, nullptr, left, right);
    if (IsConst(left) && IsConst(right)) expr_fold(e);
    return e;
}

expr* Unary(int kind, expr* operand)
{
    expr* e = expr_new(kind, 0, nullptr, operand, nullptr);
    if (IsConst(operand)) expr_fold(e);
    return e;
}

// An assignment needs a variable on its left; null after the message.
expr* Assign(ScriptHost& host, int kind, expr* target, expr* source, const YYLTYPE& loc)
{
    expr* e = expr_new(kind, 0, nullptr, target, source);
    if (target->kind != EXPR_VAR) {
        host.Message(loc.first_line, loc.first_column, "Error: Assignment to non-variable.");
        expr_free(e);
        return nullptr;
    }
    return e;
}

bool IsStatementExpr(const expr* e)
{
    switch (e->kind) {
    case EXPR_ASSIGN:
    case EXPR_ADD_ASSIGN:
    case EXPR_SUB_ASSIGN:
    case EXPR_MUL_ASSIGN:
    case EXPR_DIV_ASSIGN:
    case EXPR_CALL:
        return true;
    default:
        return false;
    }
}

// One definition of a var list; null after the message when it is neither
// a bare name nor an assignment.
stmt* Definition(ScriptHost& host, expr* e, stmt* rest, const YYLTYPE& loc)
{
    stmt* s = stmt_new(STMT_VAR);
    s->expr1 = e;
    s->body1 = rest;
    if (e->kind != EXPR_VAR && e->kind != EXPR_ASSIGN) {
        host.Message(loc.first_line, loc.first_column, "Error: Invalid variable definition.");
        stmt_free(s);
        return nullptr;
    }
    return s;
}

stmt* Statement(int kind, expr* e1, expr* e2, expr* e3, expr* e4, stmt* b1, stmt* b2, stmt* next)
{
    stmt* s = stmt_new(kind);
    s->expr1 = e1;
    s->expr2 = e2;
    s->expr3 = e3;
    s->expr4 = e4;
    s->body1 = b1;
    s->body2 = b2;
    s->next = next;
    return s;
}

}  // namespace

// The action has said why; the parse gives up.
#define ABANDON_IF_NULL(p) \
    do {                   \
        if ((p) == nullptr) YYABORT; \
    } while (0)
}

%define api.pure full
%param {Scanner& scanner}
%parse-param {ScriptHost& host}
%define api.token.prefix {TOK_}
%locations
%define parse.error custom
%expect 0

%union {
    double num;
    int hex;
    char* str;
    expr* e;
    stmt* s;
}

%token EQUAL 258 LESS_EQUAL 259 GREATER_EQUAL 260
%token ADD_ASSIGN 261 SUB_ASSIGN 262 MUL_ASSIGN 263 DIV_ASSIGN 264
%token AND 265 OR 266
%token MODULE 267 FUNCTION 268 VAR 269 IF 270 ELSE 271 FOR 272 WHILE 273
%token <num> NUMBER 274
%token <hex> HEX_NUMBER 275
%token <str> IDENTIFIER 276

%type <e> result_name param_list expr arg_list
%type <s> stmt_list var_list

%destructor { std::free($$); } <str>
%destructor { if ($$ != nullptr) expr_free($$); } <e>
%destructor { if ($$ != nullptr) stmt_free($$); } <s>

%right '=' '<' '>' EQUAL LESS_EQUAL GREATER_EQUAL ADD_ASSIGN SUB_ASSIGN MUL_ASSIGN DIV_ASSIGN AND OR
%left '+' '-'
%left '*' '/'
%left '^'
%right '!'

%%

program
    : %empty
    | program FUNCTION result_name '=' IDENTIFIER '(' param_list ')' '{' stmt_list '}'
        {
            $3->left = $7;
            stmt* pDef = Statement(STMT_VAR, $3, nullptr, nullptr, nullptr, nullptr, nullptr, $10);
            if (host.GetFunction($5) != nullptr) {
                Report(host, @1, "Error: Function '%s' already defined.\n", $5);
                stmt_free(pDef);
                std::free($5);
                YYABORT;
            }
            host.SetFunction($5, pDef);
            std::free($5);
        }
    | program MODULE '[' output_list ']' '=' IDENTIFIER '(' input_list ')' '{' stmt_list '}'
        {
            if (!host.SetModule($7, $12)) {
                Report(host, @1, "Error: Module '%s' already defined.\n", $7);
                std::free($7);
                if ($12 != nullptr) stmt_free($12);
                YYABORT;
            }
            std::free($7);
        }
    | program IDENTIFIER ':' HEX_NUMBER ';'
        {
            if (!host.SetPortColor($2, $4)) {
                Report(host, @1, "Error: Variable '%s' undefined.\n", $2);
                std::free($2);
                YYABORT;
            }
            std::free($2);
        }
    | program VAR global_list ';'
    ;

result_name
    : IDENTIFIER { $$ = Named(EXPR_VAR, $1, nullptr, @1); }
    ;

param_list
    : %empty { $$ = nullptr; }
    | IDENTIFIER { $$ = Named(EXPR_VAR, $1, nullptr, @1); }
    | IDENTIFIER ',' param_list { $$ = Named(EXPR_VAR, $1, $3, @1); }
    ;

input_list
    : %empty
    | IDENTIFIER
        { if (!Declare(host, $1, @1, "Error: input variable '%s' exists.\n", &ScriptHost::AddModuleInput)) YYABORT; }
    | IDENTIFIER ':' HEX_NUMBER
        { if (!DeclareColored(host, $1, $3, @1, "Error: input variable '%s' exists.\n", &ScriptHost::AddModuleInput)) YYABORT; }
    | input_list ',' IDENTIFIER
        { if (!Declare(host, $3, @1, "Error: Input variable '%s' exists.\n", &ScriptHost::AddModuleInput)) YYABORT; }
    | input_list ',' IDENTIFIER ':' HEX_NUMBER
        { if (!DeclareColored(host, $3, $5, @1, "Error: Input variable '%s' exists.\n", &ScriptHost::AddModuleInput)) YYABORT; }
    ;

output_list
    : %empty
    | IDENTIFIER
        { if (!Declare(host, $1, @1, "Error: Output variable '%s' exists.\n", &ScriptHost::AddModuleOutput)) YYABORT; }
    | IDENTIFIER ':' HEX_NUMBER
        { if (!DeclareColored(host, $1, $3, @1, "Error: Output variable '%s' exists.\n", &ScriptHost::AddModuleOutput)) YYABORT; }
    | output_list ',' IDENTIFIER
        { if (!Declare(host, $3, @1, "Error: Output variable '%s' exists.\n", &ScriptHost::AddModuleOutput)) YYABORT; }
    | output_list ',' IDENTIFIER ':' HEX_NUMBER
        { if (!DeclareColored(host, $3, $5, @1, "Error: Output variable '%s' exists.\n", &ScriptHost::AddModuleOutput)) YYABORT; }
    ;

global_list
    : %empty
    | IDENTIFIER
        { if (!Declare(host, $1, @1, "Error: Global variable '%s' exists.\n", &ScriptHost::AddGlobal)) YYABORT; }
    | global_list ',' IDENTIFIER
        { if (!Declare(host, $3, @1, "Error: Global variable '%s' exists.\n", &ScriptHost::AddGlobal)) YYABORT; }
    ;

stmt_list
    : %empty { $$ = nullptr; }
    | expr ';' stmt_list
        {
            $$ = Statement(STMT_EXPR, $1, nullptr, nullptr, nullptr, nullptr, nullptr, $3);
            if (!IsStatementExpr($1)) {
                host.Message(@1.first_line, @1.first_column, "Error: Statement not assignment or invoke.\n");
                stmt_free($$);
                YYABORT;
            }
        }
    | VAR var_list ';' stmt_list
        {
            if ($2 == nullptr) {
                if ($4 != nullptr) stmt_free($4);
                YYABORT;
            }
            $2->next = $4;
            $$ = $2;
        }
    | IF '(' expr ')' '{' stmt_list '}' stmt_list
        { $$ = Statement(STMT_IF, $3, nullptr, nullptr, nullptr, $6, nullptr, $8); }
    | IF '(' expr ')' '{' stmt_list '}' ELSE '{' stmt_list '}' stmt_list
        { $$ = Statement(STMT_IF_ELSE, $3, nullptr, nullptr, nullptr, $6, $10, $12); }
    | IF '(' expr ')' '{' stmt_list '}' ELSE expr ';' stmt_list
        { $$ = Statement(STMT_IF_ELSE_EXPR, $3, $9, nullptr, nullptr, $6, nullptr, $11); }
    | IF '(' expr ')' expr ';' stmt_list
        { $$ = Statement(STMT_IF_EXPR, $3, $5, nullptr, nullptr, nullptr, nullptr, $7); }
    | IF '(' expr ')' expr ';' ELSE '{' stmt_list '}' stmt_list
        { $$ = Statement(STMT_IF_EXPR_ELSE, $3, $5, nullptr, nullptr, $9, nullptr, $11); }
    | IF '(' expr ')' expr ';' ELSE expr ';' stmt_list
        { $$ = Statement(STMT_IF_EXPR_ELSE_EXPR, $3, $5, $8, nullptr, nullptr, nullptr, $10); }
    | FOR '(' expr ';' expr ';' expr ')' '{' stmt_list '}' stmt_list
        { $$ = Statement(STMT_FOR, $3, $5, $7, nullptr, $10, nullptr, $12); }
    | FOR '(' expr ';' expr ';' expr ')' expr ';' stmt_list
        { $$ = Statement(STMT_FOR_EXPR, $3, $5, $7, $9, nullptr, nullptr, $11); }
    | WHILE '(' expr ')' '{' stmt_list '}' stmt_list
        { $$ = Statement(STMT_WHILE, $3, nullptr, nullptr, nullptr, $6, nullptr, $8); }
    | WHILE '(' expr ')' expr ';' stmt_list
        { $$ = Statement(STMT_WHILE_EXPR, $3, $5, nullptr, nullptr, nullptr, nullptr, $7); }
    | '{' stmt_list '}' stmt_list
        { $$ = Statement(STMT_BLOCK, nullptr, nullptr, nullptr, nullptr, $2, nullptr, $4); }
    ;

var_list
    : expr { $$ = Definition(host, $1, nullptr, @1); }
    | expr ',' var_list
        {
            if ($3 == nullptr) {
                expr_free($1);
                $$ = nullptr;
            } else {
                $$ = Definition(host, $1, $3, @1);
            }
        }
    ;

expr
    : IDENTIFIER { $$ = Named(EXPR_VAR, $1, nullptr, @1); }
    | NUMBER { $$ = expr_new(EXPR_CONST, $1, nullptr, nullptr, nullptr); }
    | IDENTIFIER '(' arg_list ')' { $$ = Named(EXPR_CALL, $1, $3, @1); }
    | expr '=' expr { $$ = Assign(host, EXPR_ASSIGN, $1, $3, @1); ABANDON_IF_NULL($$); }
    | expr '+' expr { $$ = Binary(EXPR_ADD, $1, $3); }
    | expr '-' expr { $$ = Binary(EXPR_SUB, $1, $3); }
    | expr '*' expr { $$ = Binary(EXPR_MUL, $1, $3); }
    | expr '/' expr { $$ = Binary(EXPR_DIV, $1, $3); }
    | expr '^' expr { $$ = Binary(EXPR_POW, $1, $3); }
    | expr '<' expr { $$ = Binary(EXPR_LT, $1, $3); }
    | expr '>' expr { $$ = Binary(EXPR_GT, $1, $3); }
    | expr EQUAL expr { $$ = Binary(EXPR_EQ, $1, $3); }
    | expr LESS_EQUAL expr { $$ = Binary(EXPR_LE, $1, $3); }
    | expr GREATER_EQUAL expr { $$ = Binary(EXPR_GE, $1, $3); }
    | expr ADD_ASSIGN expr { $$ = Assign(host, EXPR_ADD_ASSIGN, $1, $3, @1); ABANDON_IF_NULL($$); }
    | expr SUB_ASSIGN expr { $$ = Assign(host, EXPR_SUB_ASSIGN, $1, $3, @1); ABANDON_IF_NULL($$); }
    | expr MUL_ASSIGN expr { $$ = Assign(host, EXPR_MUL_ASSIGN, $1, $3, @1); ABANDON_IF_NULL($$); }
    | expr DIV_ASSIGN expr { $$ = Assign(host, EXPR_DIV_ASSIGN, $1, $3, @1); ABANDON_IF_NULL($$); }
    | expr AND expr { $$ = Binary(EXPR_AND, $1, $3); }
    | expr OR expr { $$ = Binary(EXPR_OR, $1, $3); }
    | '!' expr { $$ = Unary(EXPR_NOT, $2); }
    | '-' expr { $$ = Unary(EXPR_NEG, $2); }
    | '(' expr ')' { $$ = $2; }
    ;

arg_list
    : %empty { $$ = nullptr; }
    | expr { $$ = expr_new(EXPR_ARG, 0, nullptr, nullptr, $1); }
    | expr ',' arg_list { $$ = expr_new(EXPR_ARG, 0, nullptr, $3, $1); }
    ;

%%

int yylex(YYSTYPE* pValue, YYLTYPE* pLocation, Scanner& scanner) { return scanner.Next(*pValue, *pLocation); }

void yyerror(YYLTYPE*, Scanner& scanner, ScriptHost&, const char* pText) { scanner.ReportSyntaxError(pText, false); }

// A token on a line after the one before it most often means the earlier
// line lacks its ';', if one could stand there.
static int yyreport_syntax_error(const yypcontext_t* pContext, Scanner& scanner, ScriptHost&)
{
    yysymbol_kind_t vExpected[YYNTOKENS];
    const int nExpected = yypcontext_expected_tokens(pContext, vExpected, YYNTOKENS);
    bool bSemicolonFits = false;
    for (int i = 0; i < nExpected; i++) bSemicolonFits = bSemicolonFits || vExpected[i] == YYTRANSLATE(';');
    scanner.ReportSyntaxError("syntax error", bSemicolonFits);
    return 0;
}

bool ParseScript(const char* pText, ScriptHost& host)
{
    Scanner scanner(pText, host);
    return yyparse(scanner, host) == 0 && !scanner.IncludeFailed();
}
