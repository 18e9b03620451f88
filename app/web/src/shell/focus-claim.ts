// Focus that the page asks for now but can give only a frame or more later, once a panel's
// body is drawn: the panel's first field, the note editor. On a slow machine that frame can
// come after the user has clicked into another field and begun typing; moving the focus then
// would send the rest of the typing into a field they did not choose (a title typed into the
// body). So the late focus is given only while nobody has moved the focus within its scope
// since it was asked for.
export interface FocusClaim {
  holds(): boolean;
}

export function claimFocus(scope: Element | null | undefined): FocusClaim {
  const before = document.activeElement;
  return {
    holds() {
      const now = document.activeElement;
      return !scope || now === before || now === scope || !scope.contains(now);
    },
  };
}

// Runs `focus` at the next frame unless the focus moved within `scope` before it came.
export function focusAtNextFrame(scope: Element | null | undefined, focus: () => void): void {
  const claim = claimFocus(scope);
  requestAnimationFrame(() => {
    if (claim.holds()) focus();
  });
}
