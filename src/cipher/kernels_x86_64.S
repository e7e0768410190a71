// The long runs of both directions on x86-64, on the mirrored tables laid out in cipher.cpp:
// 2N slots of 4 bytes a stage (the entry, then the next stage's input for it; in the last
// stage the entry again), the second N repeating the first, the stages at byte offsets 0,
// 3704 and 5712, in the form that holds the entries and inputs as byte offsets (four times
// their value), the last stage's second field as it is.
//
//   void skarnel_encrypt_mirrored(uint16_t* tables, uint32_t counters[7], uint8_t* data,
//                                 size_t n);
//   void skarnel_encrypt_mirrored_ordered(...), the same arguments
//   void skarnel_decrypt_mirrored(uint16_t* tables, uint32_t counters[7],
//                                 const uint8_t* src, uint8_t* dst, size_t n);
//
// counters: i1, j1, i2, j2, i3, j3, feedback, read at the start and written at the end.
// REQUIRES: n >= 1 encrypting, n >= 2 decrypting; entries and counters below their stage's
// size; for decrypting, dst equal to src, before it in one buffer, or apart (src[k] is read
// before dst[k] is written).
//
// The state stays in registers; each j is kept as the address of its slot, and the i
// counters move with the data pointer through stretches in which none of them wraps. A
// stage step, with a = slot i (i already advanced) and input x:
//   c = (a + j) mod N   from a and j, known early: off the chain
//   t = slot c + x      first load on the chain (c + x < 2N: no reduction)
//   j = (c + x) mod N   beside the chain, for the exchange and the next step
//   exchange slots i and j in both halves
//   e = slot a + t      second load on the chain, after the stores that may alias it
// Reductions are conditional moves, never branches. Encrypting, the sum of the three
// entries mod 256 is formed in %al with byte additions, and the ciphertext byte in %al
// (upper bits zero) is the next input of the first stage: the chain is six loads and two
// additions a byte. A load whose address is a base register plus an index register,
// neither scaled nor displaced, returns a cycle sooner than any other form, so the
// encrypting chain loads all take that form but the first, which scales the feedback byte;
// %rbp and %r13 never serve as their base (as a base they always carry a displacement).
// The ordered form of encrypting loads each stage's slot a through an address that also
// takes in (as zero) the stage's j of the step before: the load then waits for the store to
// slot j it may alias instead of running ahead of it and being replayed when it did alias.
// Decrypting feeds back the input, so bytes depend on each other only through the counters
// and the tables; its loop runs the stages of three bytes side by side, its loads of slots t
// and e in the same form.
//
// The bodies take their arguments in the System V registers (%rdi, %rsi, %rdx, %rcx, %r8).
// Built for Win64 (PE/COFF objects), each entry also saves %rdi and %rsi, which are the
// caller's there, and moves the arguments to those registers from %rcx, %rdx, %r8, %r9 and
// the stack; the bodies touch no vector register, so %xmm6-%xmm15 need no saving. Unwind
// data describes each frame there, so that a fault inside a kernel unwinds cleanly.

#if defined(_WIN64)
        .set    WIN64_ABI, 1
#else
        .set    WIN64_ABI, 0
#endif

        .set    N1, 463
        .set    N2, 251
        .set    N3, 181
        .set    OFF1, 0
        .set    OFF2, 8 * N1
        .set    OFF3, OFF2 + 8 * N2

// Frame, above the saved registers (six, eight on Win64). Within a stretch the i counters
// wait in the frame, already set to their values at its end.
        .set    F_COUNTERS, 0
        .set    F_END, 8
        .set    F_LIMIT1, 16
        .set    F_LIMIT2, 24
        .set    F_LIMIT3, 32
        .set    F_DELTA, 40
        .set    F_I1, 48
        .set    F_I2, 56
        .set    F_I3, 64
        .set    F_STRETCH_END, 72
        .set    F_SLOT, 80
        .set    F_SIZE, 88
// Win64's fifth argument, past the saved registers, the return address and the four home
// slots of the register arguments.
        .set    F_ARG5, F_SIZE + 8 * (6 + 2 * WIN64_ABI) + 8 + 32

// Registers across the loop:
//   %rdi tables, %rdx data (or src), %r8/%r9/%r10 the slot i addresses of the three stages
//   less four times %rdx (slot i is at (%r8,%rdx,4)), %r11/%r12/%r13 the slot addresses of
//   j1/j2/j3, %al the feedback then the key sum, %rcx the next stage's input.

// One encrypting stage step. off, n: the stage's offset and size; q: its slot i address
// less 4 %rdx; j: its j slot address; x: the register holding its input, sc its scale (4
// for the feedback byte, 1 for an offset); limit: the frame slot of the address one past
// the stage's first half. Leaves 4t in %r15 and in %r14 the address of the second field of
// slot a: the slot e is at -2(%r14,%r15). Scratch: %esi slot a, %rbx slot c address, %ebp
// slot t.
.macro STEP off, n, q, j, x, sc, limit, ordered
.if \ordered
        movq    \j, %rsi
        subq    \j, %rsi                        // 0, once j is known
        addq    \q, %rsi
        movl    (%rsi,%rdx,4), %esi             // slot a
.else
        movl    (\q,%rdx,4), %esi               // slot a
.endif
        movzwl  %si, %ebx
        leaq    \off+2(%rdi,%rbx), %r14
        leaq    (\j,%rbx), %rbx                 // &slot a + j
        leaq    -4*\n(%rbx), %r15
        cmpq    \limit(%rsp), %rbx
        cmovaeq %r15, %rbx                      // &slot c
        movl    (%rbx,\x,\sc), %ebp             // slot t
        movzwl  (%rbx,\x,\sc), %r15d            // 4t
        leaq    (%rbx,\x,\sc), \j
        leaq    -4*\n(\j), %rbx
        cmpq    \limit(%rsp), \j
        cmovaeq %rbx, \j                        // &slot j
        movl    %ebp, (\q,%rdx,4)
        movl    %ebp, 4*\n(\q,%rdx,4)
        movl    %esi, (\j)
        movl    %esi, 4*\n(\j)
.endm

// The key byte of a step: %al = e1 + e2 + e3 mod 256, %rcx = the input of the next stage.
// The entries of the first two stages are offsets, brought back to their value beside the
// chain; the last stage's second field is its entry.
.macro KEY_BYTE ordered
        STEP    OFF1, N1, %r8, %r11, %rax, 4, F_LIMIT1, \ordered
        movzwl  (%r14,%r15), %ecx
        movzwl  -2(%r14,%r15), %eax
        shrl    $2, %eax
        movzbl  %al, %eax
        STEP    OFF2, N2, %r9, %r12, %rcx, 1, F_LIMIT2, \ordered
        movzwl  (%r14,%r15), %ecx
        movzwl  -2(%r14,%r15), %ebx
        shrl    $2, %ebx
        addb    %bl, %al
        STEP    OFF3, N3, %r10, %r13, %rcx, 1, F_LIMIT3, \ordered
        addb    (%r14,%r15), %al
.endm

// Starts a stretch for one stage: its next slot i (0 after N - 1), the stretch length in
// %r14 lowered to the slots left before the wrap, q for the stretch, and the counter at the
// stretch's end less the length (the length is added once known).
.macro STRETCH off, n, islot, q
        movl    \islot(%rsp), %esi
        incl    %esi
        cmpl    $\n, %esi
        sbbl    %ebx, %ebx
        andl    %ebx, %esi                      // next i
        movl    $\n, %ebx
        subl    %esi, %ebx
        cmpq    %rbx, %r14
        cmovaq  %rbx, %r14
        leaq    \off(%rdi,%rsi,4), \q
        subq    %r15, \q
        decl    %esi
        movl    %esi, \islot(%rsp)
.endm

// Chooses the next stretch: no i counter wraps within it.
.macro NEXT_STRETCH
        movq    F_END(%rsp), %r14
        subq    %rdx, %r14
        leaq    (,%rdx,4), %r15
        STRETCH OFF1, N1, F_I1, %r8
        STRETCH OFF2, N2, F_I2, %r9
        STRETCH OFF3, N3, F_I3, %r10
        addl    %r14d, F_I1(%rsp)
        addl    %r14d, F_I2(%rsp)
        addl    %r14d, F_I3(%rsp)
        addq    %rdx, %r14
        movq    %r14, F_STRETCH_END(%rsp)
.endm

// The start and the end of a kernel's symbol, and a register saved in its prologue.
.macro FUNCTION name
        .globl  \name
        .p2align 5
.if WIN64_ABI
        .def    \name; .scl 2; .type 32; .endef
        .seh_proc \name
.else
        .type   \name, @function
.endif
\name:
.endm

.macro END_FUNCTION name
.if WIN64_ABI
        .seh_endproc
.else
        .size   \name, .-\name
.endif
.endm

.macro SAVE reg
        pushq   \reg
.if WIN64_ABI
        .seh_pushreg \reg
.endif
.endm

// Saves the registers, builds the frame, takes the arguments (args of them) where System V
// passes them, and loads the counters from %rsi; the end of the data from %rdx + the count
// in \count.
.macro ENTER count, args
        SAVE    %rbx
        SAVE    %rbp
        SAVE    %r12
        SAVE    %r13
        SAVE    %r14
        SAVE    %r15
.if WIN64_ABI
        SAVE    %rdi
        SAVE    %rsi
.endif
        subq    $F_SIZE, %rsp
.if WIN64_ABI
        .seh_stackalloc F_SIZE
        .seh_endprologue
        movq    %rcx, %rdi
        movq    %rdx, %rsi
        movq    %r8, %rdx
        movq    %r9, %rcx
.if \args > 4
        movq    F_ARG5(%rsp), %r8
.endif
.endif
        movq    %rsi, F_COUNTERS(%rsp)
        leaq    (%rdx,\count), %rax
        movq    %rax, F_END(%rsp)
        leaq    OFF1+4*N1(%rdi), %rax
        movq    %rax, F_LIMIT1(%rsp)
        leaq    OFF2+4*N2(%rdi), %rax
        movq    %rax, F_LIMIT2(%rsp)
        leaq    OFF3+4*N3(%rdi), %rax
        movq    %rax, F_LIMIT3(%rsp)
        movl    0(%rsi), %eax
        movq    %rax, F_I1(%rsp)
        movl    8(%rsi), %eax
        movq    %rax, F_I2(%rsp)
        movl    16(%rsi), %eax
        movq    %rax, F_I3(%rsp)
        movl    4(%rsi), %r11d
        leaq    OFF1(%rdi,%r11,4), %r11
        movl    12(%rsi), %r12d
        leaq    OFF2(%rdi,%r12,4), %r12
        movl    20(%rsi), %r13d
        leaq    OFF3(%rdi,%r13,4), %r13
        movl    24(%rsi), %eax
.endm

// Writes the counters and the feedback (%al) back, restores the registers and returns.
.macro LEAVE
        movq    F_COUNTERS(%rsp), %rsi
        movl    F_I1(%rsp), %ecx
        movl    %ecx, 0(%rsi)
        subq    %rdi, %r11
        shrq    $2, %r11
        movl    %r11d, 4(%rsi)
        movl    F_I2(%rsp), %ecx
        movl    %ecx, 8(%rsi)
        leaq    -OFF2(%r12), %r12
        subq    %rdi, %r12
        shrq    $2, %r12
        movl    %r12d, 12(%rsi)
        movl    F_I3(%rsp), %ecx
        movl    %ecx, 16(%rsi)
        leaq    -OFF3(%r13), %r13
        subq    %rdi, %r13
        shrq    $2, %r13
        movl    %r13d, 20(%rsi)
        movzbl  %al, %eax
        movl    %eax, 24(%rsi)
        addq    $F_SIZE, %rsp
.if WIN64_ABI
        popq    %rsi
        popq    %rdi
.endif
        popq    %r15
        popq    %r14
        popq    %r13
        popq    %r12
        popq    %rbp
        popq    %rbx
        ret
.endm

        .text

// An encrypting kernel: name, and whether its slot a loads are ordered.
.macro ENCRYPT name, ordered
        FUNCTION \name
        ENTER   %rcx, 4
2:
        NEXT_STRETCH
        .p2align 5
1:
        KEY_BYTE \ordered
        xorb    (%rdx), %al                     // the ciphertext byte, the next feedback
        movb    %al, (%rdx)
        incq    %rdx
        cmpq    F_STRETCH_END(%rsp), %rdx
        jne     1b
        cmpq    F_END(%rsp), %rdx
        jne     2b
        LEAVE
        END_FUNCTION \name
.endm

        ENCRYPT skarnel_encrypt_mirrored, 0
        ENCRYPT skarnel_encrypt_mirrored_ordered, 1

// ---- Decrypting, three bytes at a time in the stages. ----
//
// Iteration v (%rdx = src + v) runs stage 3 of byte v - 2, stage 2 of byte v - 1 and stage
// 1 of byte v, each with an input made an iteration before, so no step waits on another of
// its iteration. Carried in registers: %eax the slot stage 1 gave for byte v - 1 (4 e1, and
// the next input above bit 16), %ecx the slot stage 2 gave for byte v - 2 with 4 e1 added
// (4 (e1 + e2) in the low half, the next input above bit 16). The first two iterations and the
// last two run the stages that have a byte, with their counters advanced one by one.

// A step up to its exchange of slot i, with slot a in %esi and the input in x (scale sc: 4
// for the ciphertext byte, 1 for an offset): leaves slot t in %r14d, 4t in %r15d and j
// advanced and stored; the caller stores slot t into slot i.
.macro STEP_CORE n, j, x, sc, limit
        movzwl  %si, %ebx
        leaq    (\j,%rbx), %rbx                 // &slot a + j
        leaq    -4*\n(%rbx), %r15
        cmpq    \limit(%rsp), %rbx
        cmovaeq %r15, %rbx                      // &slot c
        movl    (%rbx,\x,\sc), %r14d            // slot t
        movzwl  (%rbx,\x,\sc), %r15d            // 4t
        leaq    (%rbx,\x,\sc), \j
        leaq    -4*\n(\j), %rbx
        cmpq    \limit(%rsp), \j
        cmovaeq %rbx, \j                        // &slot j
        movl    %esi, (\j)
        movl    %esi, 4*\n(\j)
.endm

// A step within a stretch; leaves in %rsi the address at which field ef of slot a + t lies
// less 4t, so that the load of slot e, at (%rsi,%r15), is neither scaled nor displaced.
.macro QSTEP off, ef, n, q, islot, j, x, sc, limit
        movl    (\q,%rdx,4), %esi               // slot a
        STEP_CORE \n, \j, \x, \sc, \limit
        movl    %r14d, (\q,%rdx,4)
        movl    %r14d, 4*\n(\q,%rdx,4)
        movzwl  %si, %esi
        leaq    \off+\ef(%rdi,%rsi), %rsi
.endm

// A step at the pipeline's edges, its counter advanced in the frame; leaves %rsi as QSTEP.
.macro ESTEP off, ef, n, q, islot, j, x, sc, limit
        movl    \islot(%rsp), %r14d
        incl    %r14d
        cmpl    $\n, %r14d
        sbbl    %ebx, %ebx
        andl    %ebx, %r14d                     // i = (i + 1) mod n
        movl    %r14d, \islot(%rsp)
        leaq    \off(%rdi,%r14,4), %r14
        movq    %r14, F_SLOT(%rsp)
        movl    (%r14), %esi                    // slot a
        STEP_CORE \n, \j, \x, \sc, \limit
        movq    F_SLOT(%rsp), %rbx
        movl    %r14d, (%rbx)
        movl    %r14d, 4*\n(%rbx)
        movzwl  %si, %esi
        leaq    \off+\ef(%rdi,%rsi), %rsi
.endm

// Stage 3 of byte v - 2: writes its plain byte. %cx holds 4 (e1 + e2); the last stage's
// second field is its entry.
.macro STAGE3 form
        movl    %ecx, %ebp
        shrl    $16, %ebp
        shrl    $2, %ecx
        \form   OFF3, 2, N3, %r10, F_I3, %r13, %rbp, 1, F_LIMIT3
        addb    (%rsi,%r15), %cl
        xorb    -2(%rdx), %cl
        movq    F_DELTA(%rsp), %rbp
        movb    %cl, -2(%rdx,%rbp)
.endm

// Stage 2 of byte v - 1.
.macro STAGE2 form
        movl    %eax, %ebp
        shrl    $16, %ebp
        \form   OFF2, 0, N2, %r9, F_I2, %r12, %rbp, 1, F_LIMIT2
        movl    (%rsi,%r15), %ecx
        addw    %ax, %cx
.endm

// Stage 1 of byte v, its input in %ebp.
.macro STAGE1 form
        \form   OFF1, 0, N1, %r8, F_I1, %r11, %rbp, 4, F_LIMIT1
        movl    (%rsi,%r15), %eax
.endm

        FUNCTION skarnel_decrypt_mirrored
        ENTER   %r8, 5
        subq    %rdx, %rcx                      // dst - src
        movq    %rcx, F_DELTA(%rsp)
        movl    %eax, %ebp                      // the feedback
        STAGE1  ESTEP
        incq    %rdx
        STAGE2  ESTEP
        movzbl  -1(%rdx), %ebp
        STAGE1  ESTEP
        incq    %rdx
        cmpq    F_END(%rsp), %rdx
        je      3f
2:
        NEXT_STRETCH
        .p2align 5
1:
        STAGE3  QSTEP
        STAGE2  QSTEP
        movzbl  -1(%rdx), %ebp
        STAGE1  QSTEP
        incq    %rdx
        cmpq    F_STRETCH_END(%rsp), %rdx
        jne     1b
        cmpq    F_END(%rsp), %rdx
        jne     2b
3:
        STAGE3  ESTEP
        STAGE2  ESTEP
        incq    %rdx
        movzbl  -2(%rdx), %eax                  // the last ciphertext byte, the feedback
        STAGE3  ESTEP
        LEAVE
        END_FUNCTION skarnel_decrypt_mirrored

#if !defined(_WIN64)
        .section .note.GNU-stack,"",@progbits
#endif
