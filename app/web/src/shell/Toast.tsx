// The toast line. It lives in the top layer as a manual popover, shown again for every new text,
// so that it is drawn above an open modal dialog and its backdrop rather than under them.
import { useLayoutEffect, useRef } from 'preact/hooks';

export function Toast(props: { text: string }) {
  const line = useRef<HTMLParagraphElement>(null);
  useLayoutEffect(() => {
    const element = line.current;
    if (!element?.showPopover) return;
    // A popover shown again goes to the top of the top layer, above a dialog opened after it.
    if (element.matches(':popover-open')) element.hidePopover();
    element.showPopover();
  }, [props.text]);
  return (
    <p ref={line} popover="manual" class={props.text ? 'toast show' : 'toast'} role="status">
      {props.text}
    </p>
  );
}
