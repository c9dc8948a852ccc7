#!/usr/bin/env python3
"""Fails on the two coroutine forms that GCC 12 miscompiles.

- A lambda written inside a co_await expression: the closure is destroyed twice, so its captures
  are too (a shared_ptr capture becomes a use-after-free). Name the lambda in a local first:
  `auto ready = [p] { ... }; co_await WaitUntil(ready);`.
- A co_await in the condition of an `if`: the coroutine crashes when it resumes there. Await
  into a local first: `bool ok = co_await Ask(); if (ok) ...`.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
FOLDERS = ["app", "platform", "framework", "sdk", "server", "game", "backend", "tests", "bench", "fuzz"]
LAMBDA = re.compile(r"\[[^\[\]]*\]\s*(\(|\{|mutable\b|->)")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
STRING = re.compile(r'"(?:\\.|[^"\\\n])*"')


def statements_with_co_await(text):
    """Yields (line, text) of each co_await expression up to the end of its statement."""
    for match in re.finditer(r"\bco_await\b", text):
        start = match.end()
        depth = 0
        end = start
        while end < len(text):
            c = text[end]
            if c in "([{":
                depth += 1
            elif c in ")]}":
                if depth == 0:
                    break
                depth -= 1
            elif c == ";" and depth == 0:
                break
            end += 1
        yield text.count("\n", 0, match.start()) + 1, text[start:end]


def if_conditions(text):
    """Yields (line, text) of each if-condition."""
    for match in re.finditer(r"\bif\s*(constexpr\s*)?\(", text):
        start = match.end()
        depth = 1
        end = start
        while end < len(text) and depth:
            if text[end] == "(":
                depth += 1
            elif text[end] == ")":
                depth -= 1
            end += 1
        yield text.count("\n", 0, match.start()) + 1, text[start:end - 1]


def main():
    problems = []
    for folder in FOLDERS:
        for path in sorted((ROOT / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h", ".hpp"):
                continue
            text = STRING.sub('""', COMMENT.sub(lambda m: "\n" * m.group(0).count("\n"), path.read_text(errors="replace")))
            for line, expression in statements_with_co_await(text):
                if LAMBDA.search(expression):
                    problems.append(f"{path.relative_to(ROOT)}:{line}: lambda inside a co_await expression")
            for line, condition in if_conditions(text):
                if re.search(r"\bco_await\b", condition):
                    problems.append(f"{path.relative_to(ROOT)}:{line}: co_await in an if condition")
    for p in problems:
        print(p)
    if problems:
        print(__doc__.strip())
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
