// What the editor keeps beside the text: the line of PC, marked, and the
// breakpoints, which move with the lines they stand on as the text changes.
import { Decoration, EditorView, GutterMarker } from "@codemirror/view";
import { RangeSet, StateEffect, StateField } from "@codemirror/state";

// Its value: the position of PC's line, or null for none.
export const setPcLine = StateEffect.define();
export const pcLine = StateField.define({
  create: () => Decoration.none,
  update(value, transaction) {
    value = value.map(transaction.changes);
    for (const effect of transaction.effects) {
      if (effect.is(setPcLine)) {
        value = effect.value === null ? Decoration.none
          : Decoration.set([Decoration.line({ class: "cm-pc-line" }).range(effect.value)]);
      }
    }
    return value;
  },
  provide: (field) => EditorView.decorations.from(field),
});

// Its value: { pos: the start of a line, on: set or cleared }.
export const toggleBreakpoint = StateEffect.define();
export const breakpointMarker = new (class extends GutterMarker {
  toDOM() {
    return document.createTextNode("●");
  }
})();
export const breakpoints = StateField.define({
  create: () => RangeSet.empty,
  update(set, transaction) {
    set = set.map(transaction.changes);
    for (const effect of transaction.effects) {
      if (!effect.is(toggleBreakpoint)) continue;
      const { pos, on } = effect.value;
      let has = false;
      set.between(pos, pos, () => {
        has = true;
      });
      if (on && !has) set = set.update({ add: [breakpointMarker.range(pos)] });
      if (!on && has) set = set.update({ filter: (from) => from !== pos });
    }
    return set;
  },
});

// The line numbers that hold a breakpoint, in order.
export function breakpointLines(state) {
  const lines = [];
  for (const cursor = state.field(breakpoints).iter(); cursor.value !== null; cursor.next()) {
    lines.push(state.doc.lineAt(cursor.from).number);
  }
  return lines;
}
