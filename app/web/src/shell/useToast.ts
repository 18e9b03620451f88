// The toast line: one text at a time, shown for a moment; a new text restarts the moment.
import { useCallback, useEffect, useRef, useState } from 'preact/hooks';

const TOAST_MS = 2_600;

export function useToast() {
  const [toast, setToast] = useState('');
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const showToast = useCallback((text: string) => {
    setToast(text);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setToast(''), TOAST_MS);
  }, []);

  useEffect(() => () => clearTimeout(timer.current), []);

  return { toast, showToast };
}
