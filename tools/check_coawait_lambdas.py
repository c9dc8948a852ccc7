#!/usr/bin/env python3
"""Fails when a lambda is written inside a co_await expression.

GCC 12 destroys a closure that is a temporary of a co_await expression twice, so its captures
are destroyed twice (a shared_ptr capture becomes a use-after-free). Name the lambda in a local
first: `auto ready = [p] { ... }; co_await WaitUntil(ready);`.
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
    for p in problems:
        print(p)
    if problems:
        print(__doc__.strip().splitlines()[0])
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
