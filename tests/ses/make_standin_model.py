# Builds a tiny stand-in for the voice model folder (the same file names and tensor interfaces as the
# engine's "pocket" model kind, so the real engine loads it); it produces sine tones whose pitch is
# 120 + 25 * (voice number + 1) Hz instead of speech. Run with Debian's /usr/bin/python3 (python3-onnx).
import json, os, sys
import numpy as np
import onnx
from onnx import helper as h, TensorProto as TP, numpy_helper as nh

out = sys.argv[1] if len(sys.argv) > 1 else "model"
os.makedirs(out, exist_ok=True)
OPSET = [h.make_opsetid("", 17)]

def c(name, arr):  # constant node
    return h.make_node("Constant", [], [name], value=nh.from_array(np.asarray(arr), name))

def save(graph, fname):
    m = h.make_model(graph, opset_imports=OPSET, producer_name="kovnel-standin")
    m.ir_version = 8
    onnx.checker.check_model(m)
    onnx.save(m, os.path.join(out, fname))

F = TP.FLOAT
# text_conditioner: tokens int64 [1,T] -> [1,T,1024] zeros
g = h.make_graph([
    h.make_node("Cast", ["tokens"], ["tf"], to=F),
    c("zero", np.float32(0)), h.make_node("Mul", ["tf", "zero"], ["z"]),
    c("ax2", np.array([2], np.int64)), h.make_node("Unsqueeze", ["z", "ax2"], ["z3"]),
    c("shp", np.array([1, 1, 1024], np.int64)), h.make_node("Expand", ["z3", "shp"], ["emb"]),
], "text_conditioner",
    [h.make_tensor_value_info("tokens", TP.INT64, [1, "T"])],
    [h.make_tensor_value_info("emb", F, [1, "T", 1024])])
save(g, "text_conditioner.onnx")

# voices (encoder): audio [1,1,N] -> [1,N/1920,1024], every value 1/1024 (so one row sums to 1)
g = h.make_graph([
    c("r", np.array([1, -1, 1920], np.int64)), h.make_node("Reshape", ["audio", "r"], ["fr"]),
    c("ax", np.array([2], np.int64)), h.make_node("ReduceSum", ["fr", "ax"], ["s"], keepdims=1),
    c("zero", np.float32(0)), h.make_node("Mul", ["s", "zero"], ["s0"]),
    c("k", np.float32(1.0 / 1024)), h.make_node("Add", ["s0", "k"], ["s1"]),
    c("shp", np.array([1, 1, 1024], np.int64)), h.make_node("Expand", ["s1", "shp"], ["emb"]),
], "voice_encoder",
    [h.make_tensor_value_info("audio", F, [1, 1, "N"])],
    [h.make_tensor_value_info("emb", F, [1, "F", 1024])])
save(g, "voices.onnx")

# lm_main: (seq [1,S,32], emb [1,E,1024], len [1], pos [1], voice [1]) -> (cond [1,32], eos [1,1], len', pos', voice')
g = h.make_graph([
    h.make_node("Shape", ["seq"], ["seq_shape"]), c("i1", np.array([1], np.int64)),
    h.make_node("Gather", ["seq_shape", "i1"], ["S_i"], axis=0), h.make_node("Cast", ["S_i"], ["S"], to=F),
    h.make_node("Shape", ["emb"], ["emb_shape"]),
    h.make_node("Gather", ["emb_shape", "i1"], ["E_i"], axis=0), h.make_node("Cast", ["E_i"], ["E"], to=F),
    h.make_node("ReduceSum", ["emb"], ["esum0"], keepdims=0),
    c("one_shape", np.array([1], np.int64)), h.make_node("Reshape", ["esum0", "one_shape"], ["esum"]),
    h.make_node("Add", ["len_in", "E"], ["len_out"]),
    h.make_node("Add", ["pos_in", "S"], ["pos_out"]),
    h.make_node("Add", ["voice_in", "esum"], ["voice_out"]),
    # text tokens T = len - voice frames; eos_logit = pos - 1.5*T - 2  (> -4 ends speech)
    h.make_node("Sub", ["len_out", "voice_out"], ["T"]),
    c("k15", np.float32(1.5)), h.make_node("Mul", ["T", "k15"], ["T15"]),
    h.make_node("Sub", ["pos_out", "T15"], ["d"]), c("k2", np.float32(2)),
    h.make_node("Sub", ["d", "k2"], ["eos1"]), c("s11", np.array([1, 1], np.int64)),
    h.make_node("Reshape", ["eos1", "s11"], ["eos"]),
    h.make_node("Reshape", ["voice_out", "s11"], ["v11"]), c("s132", np.array([1, 32], np.int64)),
    h.make_node("Expand", ["v11", "s132"], ["cond"]),
], "lm_main",
    [h.make_tensor_value_info("seq", F, [1, "S", 32]), h.make_tensor_value_info("emb", F, [1, "E", 1024]),
     h.make_tensor_value_info("len_in", F, [1]), h.make_tensor_value_info("pos_in", F, [1]),
     h.make_tensor_value_info("voice_in", F, [1])],
    [h.make_tensor_value_info("cond", F, [1, 32]), h.make_tensor_value_info("eos", F, [1, 1]),
     h.make_tensor_value_info("len_out", F, [1]), h.make_tensor_value_info("pos_out", F, [1]),
     h.make_tensor_value_info("voice_out", F, [1])])
save(g, "lm_main.int8.onnx")

# lm_flow: (c [1,32], s [1,1], t [1,1], x [1,32]) -> velocity = c - x, so one Euler step (num_steps 1) lands on c:
# the noise drawn from "temperature" cancels out and the output is deterministic.
g = h.make_graph([
    h.make_node("Add", ["s", "t"], ["st"]), c("zero", np.float32(0)), h.make_node("Mul", ["st", "zero"], ["st0"]),
    h.make_node("Sub", ["c", "x"], ["cx"]), h.make_node("Add", ["cx", "st0"], ["v"]),
], "lm_flow",
    [h.make_tensor_value_info("c", F, [1, 32]), h.make_tensor_value_info("s", F, [1, 1]),
     h.make_tensor_value_info("t", F, [1, 1]), h.make_tensor_value_info("x", F, [1, 32])],
    [h.make_tensor_value_info("v", F, [1, 32])])
save(g, "lm_flow.int8.onnx")

# decoder: (latent [1,C,32], phase [1]) -> (audio [1,1,C*1920], phase')  sine at 120 + 25*mean(latent) Hz
g = h.make_graph([
    h.make_node("ReduceMean", ["latent"], ["m0"], keepdims=0),
    c("k25", np.float32(25)), h.make_node("Mul", ["m0", "k25"], ["m25"]),
    c("f0", np.float32(120)), h.make_node("Add", ["m25", "f0"], ["freq"]),
    c("w", np.float32(2 * np.pi / 24000)), h.make_node("Mul", ["freq", "w"], ["omega"]),
    h.make_node("Shape", ["latent"], ["ls"]), c("i1", np.array([1], np.int64)),
    h.make_node("Gather", ["ls", "i1"], ["C_i"], axis=0), h.make_node("Cast", ["C_i"], ["C"], to=F),
    c("k1920", np.float32(1920)), h.make_node("Mul", ["C", "k1920"], ["n1"]),
    c("sc", np.array([], np.int64)), h.make_node("Reshape", ["n1", "sc"], ["n"]),
    c("zf", np.float32(0)), c("of", np.float32(1)), h.make_node("Range", ["zf", "n", "of"], ["tt"]),
    h.make_node("Mul", ["tt", "omega"], ["ph0"]), h.make_node("Add", ["ph0", "phase_in"], ["ph"]),
    h.make_node("Sin", ["ph"], ["sn"]), c("amp", np.float32(0.3)), h.make_node("Mul", ["sn", "amp"], ["a1"]),
    c("s11n", np.array([1, 1, -1], np.int64)), h.make_node("Reshape", ["a1", "s11n"], ["audio"]),
    h.make_node("Mul", ["n", "omega"], ["adv"]), h.make_node("Add", ["phase_in", "adv"], ["phase_out"]),
], "decoder",
    [h.make_tensor_value_info("latent", F, [1, "C", 32]), h.make_tensor_value_info("phase_in", F, [1])],
    [h.make_tensor_value_info("audio", F, [1, 1, "N"]), h.make_tensor_value_info("phase_out", F, [1])])
save(g, "decoder.int8.onnx")

# The engine's own tokenizer files: one private-use code point per id (U+E000 + id), "▁" and byte fallbacks.
N = 512
vocab = {chr(0xE000 + i): i for i in range(N)}
vocab["\u2581"] = N
for b in range(256):
    vocab["<0x%02X>" % b] = N + 1 + b
scores = {k: (-100.0 if k.startswith("<0x") else 0.0) for k in vocab}
json.dump(vocab, open(os.path.join(out, "vocab.json"), "w"), ensure_ascii=False)
json.dump(scores, open(os.path.join(out, "token_scores.json"), "w"), ensure_ascii=False)

# The program's own tokenizer file: [piece, score] pairs, id = position.
alpha = list("▁abcçdefgğhıijklmnoöprsştuüvyzâîûABCÇDEFGĞHIİJKLMNOÖPRSŞTUÜVYZ.,;:!?'\"-[]")
pieces = [["<unk>", 0.0]] + [[ch, 0.0] for ch in alpha]
for w, s in [("▁b", -1.0), ("▁bu", -2.0), ("ir", -1.5), ("▁m", -1.0), ("er", -1.2), ("ha", -1.3), ("ba", -1.4), ("▁d", -1.1), ("ün", -1.6), ("ya", -1.7), ("ler", -2.5), ("lar", -2.5), ("▁ve", -2.0), ("an", -1.2), ("en", -1.2), ("in", -1.3), ("ın", -1.3)]:
    pieces.append([w, s])
json.dump(pieces, open(os.path.join(out, "tokenizer.json"), "w"), ensure_ascii=False)

files = ["lm_flow.int8.onnx", "lm_main.int8.onnx", "voices.onnx", "decoder.int8.onnx", "text_conditioner.onnx", "vocab.json", "token_scores.json", "tokenizer.json"]
manifest = {"surum": "fake-1", "dosyalar": [{"ad": f, "boyut": os.path.getsize(os.path.join(out, f))} for f in files]}
json.dump(manifest, open(os.path.join(out, "manifest.json"), "w"), ensure_ascii=False, indent=1)
for f in files: print(f, os.path.getsize(os.path.join(out, f)))
