/*
 * Answers whether a word is one the assembler keeps for itself, with case ignored. The word is
 * folded to upper case into a small fixed buffer on the stack, so no allocation happens per call,
 * and the folded text is looked up by binary search in an upper-case table kept in ascending
 * order. Two compile-time checks keep that lookup sound: the table must be sorted, and no word in
 * it may be longer than the buffer. A word to add to the table goes in upper case at its place in
 * byte order, and kLongest is raised if the word is longer than eleven characters; otherwise the
 * build stops.
 */
#include "analysis/reserved_words.h"

#include <algorithm>
#include <array>

#include "text/match.h"

namespace deadsym {
namespace {

// In upper case and in order, so that a word is found by halving.
constexpr std::string_view kReserved[] = {
    "AAA",        "AAD",        "AAM",         "AAS",        "ADC",         "ADD",
    "ADDPD",      "ADDPS",      "ADDR",        "ADDSD",      "ADDSS",       "AH",
    "AL",         "ALIAS",      "ALIGN",       "AND",        "ANDNPD",      "ANDNPS",
    "ANDPD",      "ANDPS",      "ARPL",        "ASSUME",     "AX",          "BH",
    "BL",         "BOUND",      "BP",          "BPL",        "BSF",         "BSR",
    "BSWAP",      "BT",         "BTC",         "BTR",        "BTS",         "BX",
    "BYTE",       "CALL",       "CATSTR",      "CBW",        "CDQ",         "CDQE",
    "CH",         "CL",         "CLC",         "CLD",        "CLFLUSH",     "CLI",
    "CLTS",       "CMC",        "CMOVA",       "CMOVAE",     "CMOVB",       "CMOVBE",
    "CMOVC",      "CMOVE",      "CMOVG",       "CMOVGE",     "CMOVL",       "CMOVLE",
    "CMOVNA",     "CMOVNAE",    "CMOVNB",      "CMOVNBE",    "CMOVNC",      "CMOVNE",
    "CMOVNG",     "CMOVNGE",    "CMOVNL",      "CMOVNLE",    "CMOVNO",      "CMOVNP",
    "CMOVNS",     "CMOVNZ",     "CMOVO",       "CMOVP",      "CMOVPE",      "CMOVPO",
    "CMOVS",      "CMOVZ",      "CMP",         "CMPS",       "CMPSB",       "CMPSD",
    "CMPSQ",      "CMPSW",      "CMPXCHG",     "CMPXCHG16B", "CMPXCHG8B",   "COMISD",
    "COMISS",     "COMM",       "COMMENT",     "CPUID",      "CQO",         "CR0",
    "CR2",        "CR3",        "CR4",         "CR8",        "CS",          "CVTDQ2PS",
    "CVTPS2DQ",   "CVTSD2SI",   "CVTSD2SS",    "CVTSI2SD",   "CVTSI2SS",    "CVTSS2SD",
    "CVTSS2SI",   "CVTTPS2DQ",  "CVTTSD2SI",   "CVTTSS2SI",  "CWD",         "CWDE",
    "CX",         "DAA",        "DAS",         "DB",         "DD",          "DEC",
    "DF",         "DH",         "DI",          "DIL",        "DIV",         "DIVPD",
    "DIVPS",      "DIVSD",      "DIVSS",       "DL",         "DQ",          "DR0",
    "DR1",        "DR2",        "DR3",         "DR6",        "DR7",         "DS",
    "DT",         "DUP",        "DW",          "DWORD",      "DX",          "EAX",
    "EBP",        "EBX",        "ECHO",        "ECX",        "EDI",         "EDX",
    "ELSE",       "ELSEIF",     "ELSEIFB",     "ELSEIFDEF",  "ELSEIFDIF",   "ELSEIFDIFI",
    "ELSEIFE",    "ELSEIFIDN",  "ELSEIFIDNI",  "ELSEIFNB",   "ELSEIFNDEF",  "EMMS",
    "END",        "ENDIF",      "ENDM",        "ENDP",       "ENDS",        "ENTER",
    "EQ",         "EQU",        "ES",          "ESI",        "ESP",         "EVEN",
    "EXITM",      "EXTERN",     "EXTERNDEF",   "EXTRN",      "F2XM1",       "FABS",
    "FADD",       "FADDP",      "FAR",         "FAR16",      "FAR32",       "FBLD",
    "FBSTP",      "FCHS",       "FCLEX",       "FCMOVB",     "FCMOVBE",     "FCMOVE",
    "FCMOVNB",    "FCMOVNBE",   "FCMOVNE",     "FCMOVNU",    "FCMOVU",      "FCOM",
    "FCOMI",      "FCOMIP",     "FCOMP",       "FCOMPP",     "FCOS",        "FDECSTP",
    "FDIV",       "FDIVP",      "FDIVR",       "FDIVRP",     "FFREE",       "FIADD",
    "FICOM",      "FICOMP",     "FIDIV",       "FIDIVR",     "FILD",        "FIMUL",
    "FINCSTP",    "FINIT",      "FIST",        "FISTP",      "FISTTP",      "FISUB",
    "FISUBR",     "FLD",        "FLD1",        "FLDCW",      "FLDENV",      "FLDL2E",
    "FLDL2T",     "FLDLG2",     "FLDLN2",      "FLDPI",      "FLDZ",        "FMUL",
    "FMULP",      "FNCLEX",     "FNINIT",      "FNOP",       "FNSAVE",      "FNSTCW",
    "FNSTENV",    "FNSTSW",     "FOR",         "FORC",       "FPATAN",      "FPREM",
    "FPREM1",     "FPTAN",      "FRNDINT",     "FRSTOR",     "FS",          "FSAVE",
    "FSCALE",     "FSIN",       "FSINCOS",     "FSQRT",      "FST",         "FSTCW",
    "FSTENV",     "FSTP",       "FSTSW",       "FSUB",       "FSUBP",       "FSUBR",
    "FSUBRP",     "FTST",       "FUCOM",       "FUCOMI",     "FUCOMIP",     "FUCOMP",
    "FUCOMPP",    "FWAIT",      "FWORD",       "FXAM",       "FXCH",        "FXRSTOR",
    "FXSAVE",     "FXTRACT",    "FYL2X",       "FYL2XP1",    "GE",          "GOTO",
    "GROUP",      "GS",         "GT",          "HIGH",       "HIGH32",      "HIGHWORD",
    "HLT",        "IDIV",       "IF",          "IF1",        "IF2",         "IFB",
    "IFDEF",      "IFDIF",      "IFDIFI",      "IFE",        "IFIDN",       "IFIDNI",
    "IFNB",       "IFNDEF",     "IMUL",        "IN",         "INC",         "INCLUDE",
    "INCLUDELIB", "INS",        "INSB",        "INSD",       "INSTR",       "INSW",
    "INT",        "INTO",       "INVD",        "INVLPG",     "INVOKE",      "IRET",
    "IRETD",      "IRETQ",      "IRP",         "IRPC",       "JA",          "JAE",
    "JB",         "JBE",        "JC",          "JCXZ",       "JE",          "JECXZ",
    "JG",         "JGE",        "JL",          "JLE",        "JMP",         "JNA",
    "JNAE",       "JNB",        "JNBE",        "JNC",        "JNE",         "JNG",
    "JNGE",       "JNL",        "JNLE",        "JNO",        "JNP",         "JNS",
    "JNZ",        "JO",         "JP",          "JPE",        "JPO",         "JRCXZ",
    "JS",         "JZ",         "LABEL",       "LAHF",       "LAR",         "LDMXCSR",
    "LDS",        "LE",         "LEA",         "LEAVE",      "LENGTH",      "LENGTHOF",
    "LES",        "LFENCE",     "LFS",         "LGDT",       "LGS",         "LIDT",
    "LLDT",       "LMSW",       "LOCAL",       "LOCK",       "LODS",        "LODSB",
    "LODSD",      "LODSQ",      "LODSW",       "LOOP",       "LOOPE",       "LOOPNE",
    "LOOPNZ",     "LOOPZ",      "LOW",         "LOW32",      "LOWWORD",     "LSL",
    "LSS",        "LT",         "LTR",         "MACRO",      "MASK",        "MAXPS",
    "MAXSS",      "MFENCE",     "MINPS",       "MINSS",      "MM0",         "MM1",
    "MM2",        "MM3",        "MM4",         "MM5",        "MM6",         "MM7",
    "MMWORD",     "MOD",        "MOV",         "MOVAPD",     "MOVAPS",      "MOVD",
    "MOVDQA",     "MOVDQU",     "MOVHLPS",     "MOVHPS",     "MOVLHPS",     "MOVLPS",
    "MOVNTDQ",    "MOVNTI",     "MOVNTPS",     "MOVNTQ",     "MOVQ",        "MOVS",
    "MOVSB",      "MOVSD",      "MOVSQ",       "MOVSS",      "MOVSW",       "MOVSX",
    "MOVSXD",     "MOVUPD",     "MOVUPS",      "MOVZX",      "MUL",         "MULPD",
    "MULPS",      "MULSD",      "MULSS",       "NE",         "NEAR",        "NEAR16",
    "NEAR32",     "NEG",        "NOP",         "NOT",        "OFFSET",      "OPATTR",
    "OPTION",     "OR",         "ORG",         "ORPD",       "ORPS",        "OUT",
    "OUTS",       "OUTSB",      "OUTSD",       "OUTSW",      "OWORD",       "PACKSSDW",
    "PACKSSWB",   "PACKUSWB",   "PADDB",       "PADDD",      "PADDQ",       "PADDW",
    "PAND",       "PANDN",      "PAUSE",       "PCMPEQB",    "PCMPEQD",     "PCMPEQW",
    "PMULHW",     "PMULLW",     "POP",         "POPA",       "POPAD",       "POPCONTEXT",
    "POPF",       "POPFD",      "POPFQ",       "POR",        "PREFETCHNTA", "PREFETCHT0",
    "PREFETCHT1", "PREFETCHT2", "PROC",        "PROTO",      "PSHUFD",      "PSLLD",
    "PSLLQ",      "PSLLW",      "PSRAD",       "PSRAW",      "PSRLD",       "PSRLQ",
    "PSRLW",      "PSUBB",      "PSUBD",       "PSUBQ",      "PSUBW",       "PTR",
    "PUBLIC",     "PUNPCKLBW",  "PUNPCKLDQ",   "PUNPCKLWD",  "PURGE",       "PUSH",
    "PUSHA",      "PUSHAD",     "PUSHCONTEXT", "PUSHF",      "PUSHFD",      "PUSHFQ",
    "PXOR",       "QWORD",      "R10",         "R10B",       "R10D",        "R10W",
    "R11",        "R11B",       "R11D",        "R11W",       "R12",         "R12B",
    "R12D",       "R12W",       "R13",         "R13B",       "R13D",        "R13W",
    "R14",        "R14B",       "R14D",        "R14W",       "R15",         "R15B",
    "R15D",       "R15W",       "R8",          "R8B",        "R8D",         "R8W",
    "R9",         "R9B",        "R9D",         "R9W",        "RAX",         "RBP",
    "RBX",        "RCL",        "RCR",         "RCX",        "RDI",         "RDMSR",
    "RDPMC",      "RDTSC",      "RDTSCP",      "RDX",        "REAL10",      "REAL4",
    "REAL8",      "RECORD",     "REP",         "REPE",       "REPEAT",      "REPNE",
    "REPNZ",      "REPT",       "REPZ",        "RET",        "RETF",        "RETN",
    "RIP",        "ROL",        "ROR",         "RSI",        "RSM",         "RSP",
    "SAHF",       "SAL",        "SAR",         "SBB",        "SBYTE",       "SCAS",
    "SCASB",      "SCASD",      "SCASQ",       "SCASW",      "SDWORD",      "SEG",
    "SEGMENT",    "SETA",       "SETAE",       "SETB",       "SETBE",       "SETC",
    "SETE",       "SETG",       "SETGE",       "SETL",       "SETLE",       "SETNA",
    "SETNAE",     "SETNB",      "SETNBE",      "SETNC",      "SETNE",       "SETNG",
    "SETNGE",     "SETNL",      "SETNLE",      "SETNO",      "SETNP",       "SETNS",
    "SETNZ",      "SETO",       "SETP",        "SETPE",      "SETPO",       "SETS",
    "SETZ",       "SFENCE",     "SGDT",        "SHL",        "SHLD",        "SHORT",
    "SHR",        "SHRD",       "SHUFPD",      "SHUFPS",     "SI",          "SIDT",
    "SIL",        "SIZE",       "SIZEOF",      "SIZESTR",    "SLDT",        "SMSW",
    "SP",         "SPL",        "SQRTPD",      "SQRTPS",     "SQRTSD",      "SQRTSS",
    "SQWORD",     "SS",         "ST",          "STC",        "STD",         "STI",
    "STMXCSR",    "STOS",       "STOSB",       "STOSD",      "STOSQ",       "STOSW",
    "STR",        "STRUC",      "STRUCT",      "SUB",        "SUBPD",       "SUBPS",
    "SUBSD",      "SUBSS",      "SUBSTR",      "SWAPGS",     "SWORD",       "SYSCALL",
    "SYSENTER",   "SYSEXIT",    "SYSRET",      "TBYTE",      "TEST",        "TEXTEQU",
    "THIS",       "TYPE",       "TYPEDEF",     "UCOMISD",    "UCOMISS",     "UD2",
    "UNION",      "UNPCKHPS",   "UNPCKLPS",    "VERR",       "VERW",        "WAIT",
    "WBINVD",     "WHILE",      "WIDTH",       "WORD",       "WRMSR",       "XADD",
    "XCHG",       "XLAT",       "XLATB",       "XMM0",       "XMM1",        "XMM10",
    "XMM11",      "XMM12",      "XMM13",       "XMM14",      "XMM15",       "XMM2",
    "XMM3",       "XMM4",       "XMM5",        "XMM6",       "XMM7",        "XMM8",
    "XMM9",       "XMMWORD",    "XOR",         "XORPD",      "XORPS",       "YMM0",
    "YMM1",       "YMM10",      "YMM11",       "YMM12",      "YMM13",       "YMM14",
    "YMM15",      "YMM2",       "YMM3",        "YMM4",       "YMM5",        "YMM6",
    "YMM7",       "YMM8",       "YMM9",        "YMMWORD",
};

// The longest of them.
constexpr size_t kLongest = 11;

// The binary search at the end of isReservedWord only finds words if the table is ascending under
// std::string_view's comparison, which compares bytes, not natural numbers. So digits sort before
// letters and shorter prefixes before their extensions: "CMPXCHG16B" precedes "CMPXCHG8B" because
// '1' < '8', "R10" precedes "R8", and "XMM10" precedes "XMM2". A word placed by alphabetical or
// numeric intuition instead would make lookups of it, and possibly of its neighbours, miss without
// any error, so this assertion turns such a slip into a build failure.
static_assert(std::ranges::is_sorted(kReserved));
// The buffer in isReservedWord holds kLongest characters, and longer input is turned away before
// the search. A table word longer than that bound could therefore never be found, so this
// assertion fails the build until kLongest is raised with it. The longest entries today,
// "PREFETCHNTA" and "PUSHCONTEXT", have exactly eleven characters, so the bound is tight.
static_assert(std::ranges::all_of(kReserved,
                                  [](std::string_view w) { return w.size() <= kLongest; }));

}  // namespace

// The result comes only from the table: a word is reserved if its upper-case form equals an entry
// exactly, so a prefix or extension of one, such as "MOVZ" or "MOVZXX", is not reserved.
bool isReservedWord(std::string_view word) {
  // No entry is empty, and none is longer than kLongest, so such words cannot match and are
  // answered without a search. This test also keeps the copying loop below within the bounds of
  // the fixed buffer: a twelve-character name returns false here and is never copied.
  if (word.empty() || word.size() > kLongest) return false;
  // Value-initialised, but only the first word.size() characters are written and then viewed, so
  // whatever lies past them never takes part in the comparison.
  std::array<char, kLongest> upper{};
  for (size_t i = 0; i < word.size(); ++i)
    upper[i] = upperAscii(word[i]);
  // The view covers only the copied characters, so its length equals the word's. For "mov" the
  // buffer starts "MOV", the view is "MOV", and the search finds it; for "Mov1" the view is
  // "MOV1", which is not in the table, so the answer is false even though "MOV" is.
  return std::ranges::binary_search(kReserved, std::string_view(upper.data(), word.size()));
}

}  // namespace deadsym
