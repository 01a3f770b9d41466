#!/usr/bin/python3
"""Turns the half-precision ISNet export of @imgly/background-removal-data
into the single-precision, fixed-size graph OpenCV's ONNX importer reads.

usage: cutout-model-float32.py IN.onnx OUT.onnx SIDE

The export keeps its weights in float16 with a Cast around every Resize, and
its Resize targets are constants traced at 1024 px. Here every weight becomes
float32, the Casts (identities once everything is float32) are bypassed, only
the final mask output is kept, and the Resize targets are scaled to SIDE (a
multiple of 32), so the network runs on SIDE x SIDE pictures.
"""
import sys

import numpy as np
import onnx
from onnx import TensorProto, numpy_helper

TRACED_SIDE = 1024


def to_float32(tensor):
    if tensor.data_type == TensorProto.FLOAT16:
        values = numpy_helper.to_array(tensor).astype(np.float32)
        tensor.CopyFrom(numpy_helper.from_array(values, tensor.name))


def main(source, target, side):
    if side <= 0 or side % 32:
        sys.exit("cutout-model-float32: SIDE must be a positive multiple of 32")
    model = onnx.load(source)
    graph = model.graph
    for tensor in graph.initializer:
        to_float32(tensor)
    for node in graph.node:
        for attribute in node.attribute:
            if attribute.type == onnx.AttributeProto.TENSOR:
                to_float32(attribute.t)

    alias = {node.output[0]: node.input[0] for node in graph.node if node.op_type == "Cast"}

    def resolve(name):
        while name in alias:
            name = alias[name]
        return name

    mask = graph.output[0]
    nodes = [node for node in graph.node if node.op_type != "Cast"]
    produced_mask = resolve(mask.name)
    for node in nodes:
        for i, name in enumerate(node.input):
            node.input[i] = mask.name if resolve(name) == produced_mask else resolve(name)
        for i, name in enumerate(node.output):
            if name == produced_mask:
                node.output[i] = mask.name

    # Keep what the mask needs, in an order where every input comes first.
    needed = {mask.name}
    grew = True
    while grew:
        grew = False
        for node in nodes:
            if any(o in needed for o in node.output) and not set(node.input) <= needed:
                needed.update(node.input)
                grew = True
    pending = [node for node in nodes if any(o in needed for o in node.output)]
    ready = {i.name for i in graph.input} | {t.name for t in graph.initializer} | {""}
    ordered = []
    while pending:
        waiting = [node for node in pending if not all(i in ready for i in node.input)]
        if len(waiting) == len(pending):
            sys.exit("cutout-model-float32: the graph has a cycle or a missing input")
        for node in pending:
            if node not in waiting:
                ordered.append(node)
                ready.update(node.output)
        pending = waiting
    del graph.node[:]
    graph.node.extend(ordered)
    kept = [t for t in graph.initializer if t.name in needed]
    del graph.initializer[:]
    graph.initializer.extend(kept)
    del graph.output[:]
    graph.output.extend([mask])
    del graph.value_info[:]

    producer = {o: node for node in graph.node for o in node.output}
    for node in graph.node:
        if node.op_type != "Resize":
            continue
        sizes = producer[node.input[3]]
        constant = producer[sizes.input[1]] if sizes.op_type == "Concat" else None
        if constant is None or constant.op_type != "Constant":
            sys.exit("cutout-model-float32: unexpected Resize target in " + node.name)
        values = numpy_helper.to_array(constant.attribute[0].t)
        if any(v * side % TRACED_SIDE for v in values):
            sys.exit("cutout-model-float32: SIDE does not divide the network's scales")
        constant.attribute[0].t.CopyFrom(
            numpy_helper.from_array(values * side // TRACED_SIDE, constant.attribute[0].t.name))
    for value in (graph.input[0], mask):
        value.type.tensor_type.elem_type = TensorProto.FLOAT
        dims = value.type.tensor_type.shape.dim
        dims[2].dim_value = side
        dims[3].dim_value = side

    onnx.checker.check_model(model)
    onnx.save(model, target)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], int(sys.argv[3]))
