#!/usr/bin/python3
"""A small back end of the game's protocol, written only from the wire format, for the client's
interop tests: it checks every envelope strictly ("t", "sign", "params" in that order; "params"
unpadded URL-safe Base64 of a 16-byte IV and AES-256-CFB128 over PKCS#7-padded text; "sign" the
MD5 of the decrypted text, the sign key and the decimal t; "version" then "token" last in the
inner object) and answers with records encrypted here, so a mistake shared by the game's client
and the reference back end cannot hide.

Paths under the stage path answer as the game's endpoints do. Control paths:
  GET  /_control/requests  every envelope received: path, t, inner text, keys, problems
  POST /_control/script    {"path": "/api/x", "answers": [{"status", "code", "message", "data",
                           "raw"}...]} answers the next requests of that path in order

Prints "listening <port>" once it accepts connections."""
import argparse
import base64
import binascii
import hashlib
import json
import os
import re
import socket
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from cryptography.hazmat.primitives import padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

HEX32 = re.compile(r"^[0-9a-f]{32}$")
URL_SAFE = re.compile(r"^[A-Za-z0-9_-]*$")


def b64url_encode(data):
    return base64.urlsafe_b64encode(data).decode().rstrip("=")


def b64url_decode(text):
    if not URL_SAFE.match(text) or len(text) % 4 == 1:
        raise ValueError("not unpadded URL-safe Base64")
    return base64.urlsafe_b64decode(text + "=" * (-len(text) % 4))


def encrypt(key, plain):
    iv = os.urandom(16)
    padder = padding.PKCS7(128).padder()
    padded = padder.update(plain) + padder.finalize()
    encryptor = Cipher(algorithms.AES(key), modes.CFB(iv)).encryptor()
    return b64url_encode(iv + encryptor.update(padded) + encryptor.finalize())


def decrypt(key, text):
    raw = b64url_decode(text)
    if len(raw) < 32 or (len(raw) - 16) % 16 != 0:
        raise ValueError("the message is not an IV and whole blocks")
    decryptor = Cipher(algorithms.AES(key), modes.CFB(raw[:16])).decryptor()
    padded = decryptor.update(raw[16:]) + decryptor.finalize()
    unpadder = padding.PKCS7(128).unpadder()
    return unpadder.update(padded) + unpadder.finalize()


class State:
    def __init__(self):
        self.lock = threading.Lock()
        self.requests = []
        self.scripts = {}
        self.balances = {}


def user_info(token, device):
    uid = int(hashlib.md5(device.encode()).hexdigest()[:6], 16)
    return {"token": "", "uid": uid, "account_type": 1, "nick_name": "星探" + device[:4], "avatar": "https://py.example/" + device[:4] + ".png",
            "first_login": 1767225600, "play_days": 3}


ITEMS = [{"sku_id": 1, "type": 1, "amount": 30, "amount_text": "0.3"}, {"sku_id": 2, "type": 0, "amount": 5000, "amount_text": "50"}]


def answer_for(state, path, inner):
    """The record a path answers, or a (code, message) refusal."""
    token = inner.get("token", "")
    needs_token = path not in ("/api/current_time", "/api/user/login")
    if needs_token and not token.startswith("py-token-"):
        return 10006, "missing or invalid token"
    if path == "/api/current_time":
        return {"current_time": 1767225600 + 3600}
    if path == "/api/user/login":
        return {"token": "py-token-" + hashlib.md5(inner["device_id"].encode()).hexdigest()[:12]}
    if path == "/api/info":
        return {"user_info": user_info(token, inner["android_id"]), "rank_reward": {"ranking": 2, "reward_cash": 1000}}
    if path == "/api/user/wechat/sign":
        return {"sign": "appid=wxpy\\u0026scope=snsapi_userinfo\\nstate=\\u661f"}
    if path == "/api/user/wechat/bind":
        return {"nick_name": "微信" + inner["auth_code"][-4:], "avatar": "https://py.example/wx.png"}
    if path in ("/api/user/add_cash", "/api/user/data/push"):
        with state.lock:
            state.balances[token] = state.balances.get(token, 0) + inner.get("add_cash", 0)
            return {"cash": state.balances[token]}
    if path == "/api/rank/today":
        return {"rank_list": [{"ranking": 1, "nick_name": "第一名", "avatar": "", "add_fans": 120, "reward_cash": 2000},
                              {"ranking": 2, "nick_name": "py", "avatar": "https://py.example/2.png", "add_fans": 90, "reward_cash": 1000}]}
    if path == "/api/rank/draw_reward":
        return {"cash": 1030, "reward_cash": 1000}
    if path == "/api/withdraw/list":
        return {"items": ITEMS}
    if path == "/api/withdraw":
        return {"items": ITEMS[1:], "cash": 70}
    if path == "/api/withdraw/records":
        return {"items": [{"title": "新人红包提现", "amount_text": "0.3", "time": "2026-01-01 08:00"}]}
    return 10404, "unknown path"


def check_envelope(body, keys):
    """The decoded request and the list of what is wrong with it."""
    problems = []
    record = {"t": None, "inner_text": "", "keys": [], "inner": {}, "problems": problems}
    try:
        envelope = json.loads(body, object_pairs_hook=lambda pairs: pairs)
    except ValueError as error:
        problems.append("the body is not JSON: %s" % error)
        return record
    names = [name for name, _ in envelope] if isinstance(envelope, list) else []
    if names != ["t", "sign", "params"]:
        problems.append("envelope members are %s" % names)
        return record
    members = dict(envelope)
    t, sign, params = members["t"], members["sign"], members["params"]
    if not isinstance(t, int) or isinstance(t, bool):
        problems.append("t is not an integer")
        return record
    record["t"] = t
    if not isinstance(sign, str) or not HEX32.match(sign):
        problems.append("sign is not 32 lower-case hex digits")
    try:
        inner_text = decrypt(keys["aes"], params).decode("utf-8")
    except (ValueError, TypeError, binascii.Error) as error:
        problems.append("params do not decrypt: %s" % error)
        return record
    record["inner_text"] = inner_text
    expected = hashlib.md5((inner_text + keys["sign"] + str(t)).encode("utf-8")).hexdigest()
    if sign != expected:
        problems.append("the signature does not match")
    try:
        pairs = json.loads(inner_text, object_pairs_hook=lambda pairs: pairs)
    except ValueError as error:
        problems.append("the inner text is not JSON: %s" % error)
        return record
    record["keys"] = [name for name, _ in pairs]
    record["inner"] = dict(pairs)
    tail = record["keys"][-2:] if "token" in record["inner"] else record["keys"][-1:]
    if tail not in (["version", "token"], ["version"]) or record["inner"].get("version") != "1":
        problems.append("the inner object does not end with version \"1\" and the token: %s" % record["keys"])
    if record["inner"].get("token", None) == "":
        problems.append("an empty token is sent")
    return record


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def setup(self):
        super().setup()
        # Headers and body go out in separate writes; without this the second one waits for
        # the client's delayed acknowledgement.
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

    def log_message(self, *args):
        pass

    def send(self, status, body, content_type="application/json"):
        data = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def read_body(self):
        return self.rfile.read(int(self.headers.get("Content-Length", "0")))

    def do_GET(self):
        if self.path == "/_control/requests":
            with self.server.state.lock:
                return self.send(200, json.dumps(self.server.state.requests, ensure_ascii=False))
        self.send(404, "not found", "text/plain")

    def do_POST(self):
        state = self.server.state
        body = self.read_body()
        if self.path == "/_control/script":
            script = json.loads(body)
            with state.lock:
                state.scripts.setdefault(script["path"], []).extend(script["answers"])
            return self.send(200, "{}")
        stage = self.server.stage
        if not self.path.startswith(stage + "/"):
            return self.send(404, "not found", "text/plain")
        path = self.path[len(stage):]
        record = check_envelope(body, self.server.keys)
        record["path"] = path
        record["content_type"] = self.headers.get("Content-Type", "")
        with state.lock:
            state.requests.append(record)
            scripted = state.scripts.get(path, [])
            script = scripted.pop(0) if scripted else None
        if record["problems"]:
            return self.reply(10003, "python: " + "; ".join(record["problems"]), None)
        if script is not None:
            if "raw" in script:
                return self.send(script.get("status", 200), script["raw"])
            return self.reply(script.get("code", 0), script.get("message", ""), script.get("data"), script.get("status", 200))
        result = answer_for(state, path, record["inner"])
        if isinstance(result, tuple):
            return self.reply(result[0], result[1], None)
        self.reply(0, "success", result)

    def reply(self, code, message, data, status=200):
        text = "" if data is None else encrypt(self.server.keys["aes"], json.dumps(data, ensure_ascii=False).encode("utf-8"))
        self.send(status, json.dumps({"code": code, "message": message, "data": text}, ensure_ascii=False))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--aes-key", required=True)
    parser.add_argument("--sign-key", required=True)
    parser.add_argument("--stage", default="/prod")
    args = parser.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.state = State()
    server.stage = args.stage
    server.keys = {"aes": args.aes_key.encode("utf-8"), "sign": args.sign_key}
    print("listening %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
