#!/usr/bin/env python3
"""The functions of the page's program that can be on the stack while it
waits: ASYNCIFY instruments only those (site.cmake), since each one it
instruments grows and slows.

Reads the program as wasm-dis prints it, linked as the page's is but without
ASYNCIFY (the module ASYNCIFY would see, with its function names), and writes
the names as a JSON list for -sASYNCIFY_ONLY.  A function can be on the stack
during a wait when it calls the page's waiting imports, or calls a function
that can: directly, through JavaScript's invoke_* (exceptions) with the
callee's table index, or indirectly (a virtual call, a std::function) with the
signature of a function in the table that can.  Only the program's own code
and std::function's machinery are taken to call back indirectly into code that
waits: the C and C++ libraries' own indirect calls (streams, allocators,
exceptions) never reach the program's waits.
  wait_graph.py PROGRAM.wat OUT.json [--why]
"""
import json
import re
import sys
from collections import defaultdict

WAITS = ('fl_page_wait', 'fl_page_run_ended')


def Unescaped(name):
    return re.sub(r'\\([0-9a-f]{2})', lambda m: chr(int(m.group(1), 16)), name)


def Signature(text):
    params = ' '.join(re.findall(r'\(param (?:\$\S+ )?([^)]*)\)', text)).split()
    results = ' '.join(re.findall(r'\(result ([^)]*)\)', text)).split()
    return tuple(params), tuple(results)


def CallsBack(name):
    """Whether the function's indirect calls may reach the program's code."""
    return (name.startswith(('fl::', 'fl_', '(anonymous namespace)::', 'dynCall_',
                             'std::__2::__function::'))
            or name == 'main' or re.match(r'std::__2::function<.*>::operator\(\)', name))


def Read(path):
    types, imports, table, functions = {}, {}, {}, {}
    current = None
    lines = open(path, encoding='utf-8').read().split('\n')
    for i, line in enumerate(lines):
        m = re.match(r' \(type \$(\S+) \(func(.*)\)\)$', line)
        if m:
            types[m.group(1)] = Signature(m.group(2))
            continue
        m = re.match(r' \(import "[^"]*" "[^"]*" \(func \$(\S+)(.*)\)\)$', line)
        if m:
            imports[m.group(1)] = Signature(m.group(2))
            continue
        m = re.match(r' \(elem \(i32\.const (\d+)\) (.*)\)$', line)
        if m:
            for k, entry in enumerate(m.group(2).split(' ')):
                table[int(m.group(1)) + k] = entry[1:]
            continue
        m = re.match(r' \(func \$(\S+)(.*)$', line)
        if m:
            current = {'signature': Signature(m.group(2)), 'calls': set(), 'indirect': set()}
            functions[m.group(1)] = current
            continue
        if current is None:
            continue
        m = re.search(r'\(call \$(\S+)', line)
        if m:
            callee = m.group(1).rstrip(')')
            if re.match(r'(legalimport\$)?invoke_', callee):
                index = re.match(r'\(i32\.const (\d+)\)', lines[i + 1].strip())
                if index and int(index.group(1)) in table:
                    current['calls'].add(table[int(index.group(1))])
                else:
                    params, results = imports.get(callee, ((), ()))
                    current['indirect'].add((params[1:], results))
            else:
                current['calls'].add(callee)
        m = re.search(r'\(call_indirect \(type \$([^)\s]+)\)', line)
        if m:
            current['indirect'].add(types[m.group(1)])
    return table, functions


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit('usage: wait_graph.py PROGRAM.wat OUT.json [--why]')
    table, functions = Read(sys.argv[1])
    in_table = defaultdict(set)
    for name in table.values():
        if name in functions:
            in_table[functions[name]['signature']].add(name)
    waiting = set(WAITS)
    why = {}
    grew = True
    while grew:
        grew = False
        for name, f in functions.items():
            if name in waiting:
                continue
            reason = next((c for c in sorted(f['calls']) if c in waiting), None)
            if reason is None and CallsBack(Unescaped(name)):
                for signature in sorted(f['indirect']):
                    reached = sorted(in_table[signature] & waiting)
                    if reached:
                        reason = 'an indirect call, as to ' + reached[0]
                        break
            if reason is not None:
                waiting.add(name)
                why[name] = reason
                grew = True
    if not waiting.issuperset(n for n in WAITS if n in functions):
        sys.exit('wait_graph.py: the waiting imports are missing')
    # emcc reads '.' in these names as a blank; '*' matches it as it is.  A
    # second function of the same name ("f.1") is matched as "f*": binaryen's
    # matching of a '*' followed by more reads past the end of a shorter name.
    names = sorted(set(re.sub(r'\.\d+$', '*', Unescaped(n)).replace('.', '*')
                       for n in waiting - set(WAITS)))
    # Present only once ASYNCIFY is on: the trampolines by which JavaScript's
    # invoke_* calls back, passing a wait through.
    names.append('dynCall_*')
    if not any(n == 'main' for n in names):
        sys.exit('wait_graph.py: main does not wait: is this the page\'s program?')
    with open(sys.argv[2], 'w', encoding='utf-8') as out:
        json.dump(names, out, indent=0)
        out.write('\n')
    if len(sys.argv) == 4:
        for name in sorted(waiting - set(WAITS), key=Unescaped):
            print(f'{Unescaped(name)}\n    <- {Unescaped(why[name])}')


if __name__ == '__main__':
    main()
