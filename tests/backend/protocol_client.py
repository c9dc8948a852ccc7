#!/usr/bin/env python3
"""An independent client of the game's protocol, written only from the wire format: it builds
envelopes the way the game does (indented inner JSON with "version" and "token", MD5 signature over
inner text + sign key + decimal t, URL-safe Base64 of IV + AES-256-CFB128 over PKCS#7-padded text)
and decrypts the answers. Drives a running back end through a short session; exits non-zero with a
message on the first mismatch."""
import argparse
import base64
import hashlib
import http.client
import json
import os
import sys

from cryptography.hazmat.primitives import padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes


def b64url_encode(data: bytes) -> str:
    return base64.b64encode(data).decode().replace("+", "-").replace("/", "_").replace("=", "")


def b64url_decode(text: str) -> bytes:
    text = text.replace("-", "+").replace("_", "/")
    return base64.b64decode(text + "=" * (-len(text) % 4))


def encrypt(key: bytes, plain: bytes) -> str:
    iv = os.urandom(16)
    padder = padding.PKCS7(128).padder()
    padded = padder.update(plain) + padder.finalize()
    encryptor = Cipher(algorithms.AES(key), modes.CFB(iv)).encryptor()
    return b64url_encode(iv + encryptor.update(padded) + encryptor.finalize())


def decrypt(key: bytes, text: str) -> bytes:
    raw = b64url_decode(text)
    decryptor = Cipher(algorithms.AES(key), modes.CFB(raw[:16])).decryptor()
    padded = decryptor.update(raw[16:]) + decryptor.finalize()
    unpadder = padding.PKCS7(128).unpadder()
    return unpadder.update(padded) + unpadder.finalize()


class Client:
    def __init__(self, port, aes_key, sign_key):
        self.connection = http.client.HTTPConnection("127.0.0.1", port, timeout=20)
        self.aes_key = aes_key.encode()
        self.sign_key = sign_key
        self.token = ""
        self.last_body = b""

    def post(self, path, fields, t, resend=False):
        inner = dict(fields)
        inner["version"] = "1"
        if self.token:
            inner["token"] = self.token
        inner_text = json.dumps(inner, indent=2, ensure_ascii=False)
        sign = hashlib.md5((inner_text + self.sign_key + str(t)).encode()).hexdigest()
        envelope = {"t": t, "sign": sign, "params": encrypt(self.aes_key, inner_text.encode())}
        body = self.last_body if resend else json.dumps(envelope, indent=2).encode()
        self.last_body = body
        self.connection.request("POST", "/prod" + path, body, {"Content-Type": "application/json"})
        response = self.connection.getresponse()
        answer = json.loads(response.read())
        expect(response.status == 200, f"{path}: HTTP {response.status}")
        expect(list(answer) == ["code", "message", "data"], f"{path}: members {list(answer)}")
        data = answer["data"]
        if answer["code"] != 0:
            expect(data == "", f"{path}: a refusal carries no data")
            return answer["code"], None
        expect("=" not in data and "+" not in data and "/" not in data, f"{path}: data is not unpadded URL-safe Base64")
        expect((len(b64url_decode(data)) - 16) % 16 == 0, f"{path}: cipher text is not whole blocks")
        return 0, json.loads(decrypt(self.aes_key, data).decode())


def expect(condition, message):
    if not condition:
        print("protocol mismatch: " + message, file=sys.stderr)
        sys.exit(1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--aes-key", required=True)
    parser.add_argument("--sign-key", required=True)
    parser.add_argument("--now", type=int, required=True)
    args = parser.parse_args()
    client = Client(args.port, args.aes_key, args.sign_key)
    now = args.now

    code, data = client.post("/api/current_time", {}, -2147483648)
    expect(code == 0 and data == {"current_time": now}, f"current_time answered {code} {data}")

    code, data = client.post("/api/user/login", {"device_id": "python-device"}, now)
    expect(code == 0 and isinstance(data.get("token"), str) and data["token"], f"login answered {code} {data}")
    client.token = data["token"]

    code, data = client.post("/api/info", {"android_id": "python-device"}, now)
    expect(code == 0, f"info answered {code}")
    expect(list(data) == ["user_info", "rank_reward"], f"info members {list(data)}")
    expect(list(data["user_info"]) == ["token", "uid", "account_type", "nick_name", "avatar", "first_login", "play_days"],
           f"user_info members {list(data['user_info'])}")
    expect(data["user_info"]["first_login"] == now, "first_login is the login time")

    code, data = client.post("/api/user/add_cash", {"add_cash": 30}, now)
    expect(code == 0 and data == {"cash": 30}, f"add_cash answered {code} {data}")

    code, data = client.post("/api/user/add_cash", {"add_cash": 30}, now, resend=True)
    expect(code == 0 and data == {"cash": 30}, f"a resent envelope gets its first answer and pays nothing: {code} {data}")

    code, data = client.post("/api/user/add_cash", {"add_cash": 30}, now)
    expect(code == 0 and data == {"cash": 60}, f"the same request encrypted again counts: {code} {data}")

    code, data = client.post("/api/user/wechat/bind", {"auth_code": "devwx-python"}, now)
    expect(code == 0 and data == {"nick_name": "微信用户python", "avatar": ""}, f"bind answered {code} {data}")

    code, data = client.post("/api/withdraw", {"android_id": "python-device", "sku_id": 1}, now)
    expect(code == 0 and data["cash"] == 30 and [item["sku_id"] for item in data["items"]] == [2, 3],
           f"withdraw answered {code} {data}")

    code, data = client.post("/api/withdraw/records", {}, now)
    expect(code == 0 and data["items"][0]["title"] == "新人红包提现" and data["items"][0]["amount_text"] == "0.30",
           f"records answered {code} {data}")

    code, _ = client.post("/api/rank/today", {}, now - 301)
    expect(code != 0, "a stale t is refused")

    client.sign_key = "wrong"
    code, _ = client.post("/api/rank/today", {}, now)
    expect(code != 0, "a bad signature is refused")
    print("protocol check passed")


if __name__ == "__main__":
    main()
